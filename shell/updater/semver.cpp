/*
 * Reads version texts into numbers and pre-release identifiers, and orders two of them by
 * precedence. parse_semver cuts the text from the right end inwards: build part, pre-release, then
 * the three numbers. compare leans on what parsing refused, above all leading zeros, so it expects
 * versions that came from parse_semver.
 */
#include "shell/updater/semver.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

namespace shell::updater {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'; }

// True for an empty text as well, so callers have to rule that out themselves.
bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// A decimal number without a leading zero ("0" itself is fine) that fits in 64 bits.
std::optional<std::uint64_t> read_number(std::string_view text) {
  if (text.empty() || !all_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. The largest value
    // is 18446744073709551615: with 1844674407370955161 read so far, a final 5 still fits and a
    // final 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Empty parts are kept, so "1..2" gives "1", "" and "2", and an empty text gives one empty part.
// That lets the callers refuse stray dots.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool valid_identifiers(const std::vector<std::string_view>& identifiers) {
  return std::all_of(identifiers.begin(), identifiers.end(), [](std::string_view identifier) {
    return !identifier.empty() && std::all_of(identifier.begin(), identifier.end(), is_identifier_char);
  });
}

std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  // Numeric identifiers are compared as texts, without converting them: "9" comes before "10" by
  // length, and "10" before "11" by its digits.
  bool a_numeric = all_digits(a), b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Both are free of leading zeros, so the longer one is the larger number.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a <=> b;
  }
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a <=> b;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  auto refuse = [&] { return fail("\"" + std::string(text) + "\" is not a semantic version"); };
  std::string_view rest = text;
  // The build part must go first because it may contain a dash: "1.0.0+a-b" has no pre-release. It
  // is checked and then dropped.
  if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    if (!valid_identifiers(split_dots(rest.substr(plus + 1)))) return refuse();
    rest = rest.substr(0, plus);
  }
  std::string_view pre_release;
  bool has_pre_release = false;
  // Only the first dash separates; later ones belong to the identifiers, so "1.0.0-rc-1" has the
  // single identifier "rc-1".
  if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    pre_release = rest.substr(dash + 1);
    has_pre_release = true;
    rest = rest.substr(0, dash);
  }

  auto core = split_dots(rest);
  if (core.size() != 3) return refuse();
  auto major = read_number(core[0]), minor = read_number(core[1]), patch = read_number(core[2]);
  if (!major || !minor || !patch) return refuse();
  SemVer version{*major, *minor, *patch, {}};

  // The flag tells "1.0.0-" from "1.0.0". The first has one empty identifier and is refused; an
  // empty pre_release alone would make it look like a release.
  if (has_pre_release) {
    auto identifiers = split_dots(pre_release);
    if (!valid_identifiers(identifiers)) return refuse();
    for (std::string_view identifier : identifiers) {
      // Refuses "01" and numbers beyond 64 bits, but lets "0a" through, as it is not numeric.
      // compare_identifiers needs this to take the longer number as the larger.
      if (all_digits(identifier) && !read_number(identifier)) return refuse();
      version.pre_release.emplace_back(identifier);
    }
  }
  return version;
}

std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0) {
    return order;
  }
  // A release outranks every pre-release of the same numbers.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i) {
    if (auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) return order;
  }
  // All shared identifiers are equal here, so the count decides: 1.0.0-rc comes before 1.0.0-rc.1.
  // Versions that differ only in their build part come out equal.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace shell::updater
