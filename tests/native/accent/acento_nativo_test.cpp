/*
 * Holds the accent colour to the same rule at three levels: the parser that yields red, green and
 * blue, the function that answers an error sentence, and the command reached through dispatch with
 * JSON arguments. The first test feeds the same texts to parser and function, so the two must
 * agree on what counts as a colour. The last one shows how both outcomes reach the caller as a
 * reply.
 */
#include "src/accent/acento_nativo.h"

#include <gtest/gtest.h>

#include "support/command_dispatch.h"
#include "support/fake_app.h"

namespace {

using shell::Json;
using testing_support::dispatch;
using testing_support::FakeApp;
using testing_support::Sent;

TEST(NativeAccent, AcceptsThreeAndSixHexDigits) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // "#ab" followed by é is three characters but four bytes after the sign, so it must be refused
  // whichever way the length is counted.
  const Case cases[] = {
      {"#10a37f", true}, {"#10A37F", true}, {"#fff", true},         {"#abc", true},    {"", false},
      {"#", false},      {"abc", false},    {"10a37f", false},      {"#12345", false}, {"#12345678", false},
      {"#ggg", false},   {"#12g", false},   {"#ab\xc3\xa9", false},  // a letter that is not ASCII
      {"#fff ", false},  {" #fff", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tessaro::parse_accent(c.text).has_value(), c.accepted) << '"' << c.text << '"';
    auto answer = tessaro::editor_native_accent(c.text);
    EXPECT_EQ(answer.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(answer.error(), "El acento no es un color.");
    }
  }
}

TEST(NativeAccent, ComponentsDoubleShortDigits) {
  auto white = tessaro::parse_accent("#fff");
  ASSERT_TRUE(white);
  EXPECT_DOUBLE_EQ(white->red, 1.0);
  auto short_form = tessaro::parse_accent("#1a9");
  ASSERT_TRUE(short_form);
  // A short digit is repeated, not padded with zero: 1 becomes 0x11, which is 17 / 255, where
  // padding would give 16 / 255.
  EXPECT_DOUBLE_EQ(short_form->red, 0x11 / 255.0);
  EXPECT_DOUBLE_EQ(short_form->green, 0xaa / 255.0);
  EXPECT_DOUBLE_EQ(short_form->blue, 0x99 / 255.0);
  auto long_form = tessaro::parse_accent("#10a37f");
  ASSERT_TRUE(long_form);
  EXPECT_DOUBLE_EQ(long_form->green, 0xa3 / 255.0);
}

TEST(NativeAccent, CommandRepliesThroughTheTable) {
  FakeApp app;
  // The unknown key "extra" does not make the call fail, and success carries null as its value.
  auto ok = dispatch(app, "editor_native_accent", Json{{"accent", "#abc"}, {"extra", 1}});
  ASSERT_TRUE(ok.reply);
  EXPECT_TRUE(ok.reply->ok);
  EXPECT_TRUE(ok.reply->value.is_null());

  auto bad = dispatch(app, "editor_native_accent", Json{{"accent", "abc"}});
  ASSERT_TRUE(bad.reply);
  EXPECT_FALSE(bad.reply->ok);
  EXPECT_EQ(bad.reply->value, "El acento no es un color.");

  // An absent key is reported by the argument check, with its own text instead of the colour
  // sentence.
  auto missing = dispatch(app, "editor_native_accent", Json::object());
  ASSERT_TRUE(missing.reply);
  EXPECT_FALSE(missing.reply->ok);
  EXPECT_EQ(missing.reply->value,
            "invalid args `accent` for command `editor_native_accent`: command "
            "editor_native_accent missing required key accent");
}

}  // namespace
