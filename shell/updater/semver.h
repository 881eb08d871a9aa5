// Semantic versions (semver.org, 2.0.0): reading them strictly and ordering them by precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/error.h"

namespace shell::updater {

/// MAJOR.MINOR.PATCH with an optional pre-release ("-rc.1") and build part ("+linux");
/// the build part is read and kept out of every comparison.
struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  /// The dot-separated pre-release identifiers; empty for a release.
  std::vector<std::string> pre_release;
};

/// Reads a version. Refused: missing parts, leading zeros in numbers (and in numeric
/// pre-release identifiers), empty identifiers, characters outside [0-9A-Za-z-], numbers
/// beyond 64 bits, a leading "v" or spaces.
Result<SemVer> parse_semver(std::string_view text);

/// Precedence: the numbers in order; then a pre-release sorts before its release, and two
/// pre-releases compare identifier by identifier (numeric ones as numbers, below alphanumeric
/// ones, which compare in ASCII order), the shorter list first when one is a prefix of the other.
std::strong_ordering compare(const SemVer& a, const SemVer& b);

}  // namespace shell::updater
