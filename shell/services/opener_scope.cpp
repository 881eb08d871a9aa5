#include "shell/services/opener_scope.h"

#include "shell/services/scope_pattern.h"

namespace shell {
namespace {

// C0 controls and DEL as bytes; C1 controls (U+0080 to U+009F) as their UTF-8 form, C2 80 to C2 9F.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

bool opener_admits_path(const config::CommandGrant& grant, std::string_view canonical_path, const FileScopes& scopes) {
  return scopes.own_scope_admits(grant, canonical_path);
}

bool opener_admits_url(const config::CommandGrant& grant, std::string_view url) {
  if (has_control_character(url)) return false;
  for (const auto& pattern : grant.scope) {
    if (url_pattern_matches(pattern, url)) return true;
  }
  return false;
}

}  // namespace shell
