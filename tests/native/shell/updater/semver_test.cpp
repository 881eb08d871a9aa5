// Versions, read strictly and ordered by precedence.
#include "shell/updater/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace shell::updater;

// A text that does not parse is recorded as a failure and yields a default version, so the
// comparison that asked for it can still run.
SemVer version(std::string_view text) {
  auto parsed = parse_semver(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(SemVer{});
}

TEST(UpdaterSemVer, ReadsOnlyStrictVersions) {
  struct Case {
    const char* text;
    bool valid;
  };
  // "1.7.0-alpha-2.0a" is valid because a hyphen may stand inside an identifier, and 0a is not
  // numeric, so the rule against leading zeros does not apply to it. The largest accepted number
  // is 18446744073709551615, which is 2^64 - 1; one more must be refused and not wrap round to 0.
  const Case cases[] = {
      {"1.6.16", true},
      {"0.0.0", true},
      {"10.20.30", true},
      {"1.7.0-rc.1", true},
      {"1.7.0-alpha-2.0a", true},
      {"1.7.0+build.5", true},
      {"1.7.0-rc.1+001", true},     // leading zeros are fine in build metadata
      {"18446744073709551615.0.0", true},
      // Refused:
      {"v1.6.17", false},
      {"1.6", false},
      {"1.6.16.1", false},
      {"01.6.16", false},
      {"1.06.16", false},
      {"1.6.16-", false},
      {"1.6.16-rc..1", false},
      {"1.6.16-rc.01", false},      // a numeric pre-release identifier with a leading zero
      {"1.6.16+", false},
      {"1.6.16-rc_1", false},
      {" 1.6.16", false},
      {"1.6.16 ", false},
      {"", false},
      {"18446744073709551616.0.0", false},  // one past 64 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_semver(c.text).has_value(), c.valid) << c.text;
  }
}

TEST(UpdaterSemVer, OrdersByPrecedence) {
  // The chain of semver.org's section 11, then numbers that compare as numbers, not as text.
  const std::vector<const char*> ascending = {
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
      "1.0.0-rc.1",  "1.0.0",         "1.0.1",
      "1.1.0",       "1.9.0",         "1.10.0",
      "2.0.0",
  };
  // The 13 versions give 12 neighbouring pairs, each compared both ways round so that an answer of
  // "less" for everything would fail. As text, beta.11 would come before beta.2 and 1.10.0 before
  // 1.9.0.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_EQ(compare(version(ascending[i]), version(ascending[i + 1])), std::strong_ordering::less)
        << ascending[i] << " < " << ascending[i + 1];
    EXPECT_EQ(compare(version(ascending[i + 1]), version(ascending[i])), std::strong_ordering::greater);
  }
  // Build metadata takes no part in the order, so two builds of one version are equal.
  EXPECT_EQ(compare(version("1.6.16+linux"), version("1.6.16+other")), std::strong_ordering::equal);
  // The patch number decides first: 17 is above 16, so the pre-release mark does not matter. In
  // the next line the numbers are equal, and there the mark puts the version below its release.
  EXPECT_EQ(compare(version("1.6.17-rc.1"), version("1.6.16")), std::strong_ordering::greater);
  EXPECT_EQ(compare(version("1.6.16-rc.1"), version("1.6.16")), std::strong_ordering::less);
}

}  // namespace
