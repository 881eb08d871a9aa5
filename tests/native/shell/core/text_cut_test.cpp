/*
 * Checks that text is cut by counting characters and not bytes. A table compares both the text
 * kept and the flag that says something was dropped, then echoed values are held to 200
 * characters, with an ellipsis added only when the input is longer.
 */
#include "shell/core/text_cut.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCut, CutsWholeCharactersOnly) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string kept;
    bool cut;
  };
  const Case cases[] = {
      {"abc", 3, "abc", false},
      {"abcd", 3, "abc", true},
      {"ñandú", 4, "ñand", true},           // two-byte characters count once
      {"a😀b", 2, "a😀", true},              // a four-byte character stays whole
      {"😀😀", 1, "😀", true},
      {"", 0, "", false},
      {"x", 0, "", true},
      {"a\xff\xfe", 2, "a\xff", true},       // ill-formed bytes count one each
      {"a\x80\x80\x80z", 1, "a\x80\x80\x80", true},  // stray continuation bytes never start a cut
  };
  for (const auto& c : cases) {
    auto result = shell::cut_to_characters(c.text, c.max);
    EXPECT_EQ(result.text, c.kept) << c.text << " / " << c.max;
    EXPECT_EQ(result.cut, c.cut) << c.text << " / " << c.max;
  }
}

TEST(TextCut, EchoedValuesKeepTwoHundredCharacters) {
  const std::string exact(200, 'x');
  EXPECT_EQ(shell::echoed(exact), exact);
  EXPECT_EQ(shell::echoed(exact + "y"), exact + "…");
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "é";
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += "é";
  EXPECT_EQ(shell::echoed(wide), expected + "…");
  // Here size() counts bytes: 200 one-byte letters and the three UTF-8 bytes of the ellipsis make
  // 203, however long the input was.
  EXPECT_EQ(shell::echoed(std::string(10'000'000, 'p')).size(), 200u + std::string("…").size());
}

}  // namespace
