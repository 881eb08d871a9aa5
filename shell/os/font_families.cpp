#include "shell/os/font_families.h"

#include <memory>

namespace shell {
namespace {

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const char* text(const FcChar8* value) { return reinterpret_cast<const char*>(value); }

bool found(std::string_view name, FcConfig* config) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return true;  // Nothing can be told: the family stays in the stack.
  const std::string family(name);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  // The configuration may put a strongly bound alias in front of the name: the engine compares
  // the match with the first family after configuration, not with the name asked for.
  FcChar8* configured = nullptr;
  if (FcPatternGetString(pattern.get(), FC_FAMILY, 0, &configured) != FcResultMatch) return true;
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config, pattern.get(), &result));
  if (!match) return false;
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(match.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (value.type != FcTypeString) continue;
    if (binding == FcValueBindingStrong || equal_ignoring_ascii_case(text(configured), text(value.u.s))) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> missing_font_families(std::span<const std::string_view> names, FcConfig* config) {
  std::vector<std::string> missing;
  for (auto name : names) {
    if (!found(name, config)) missing.emplace_back(name);
  }
  return missing;
}

}  // namespace shell
