#include "shell/core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Utf8, TellsWellFormedTextFromOtherBytes) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const std::string run(13, 'a');  // longer than one eight-byte step, not a multiple of it
  const Case cases[] = {
      {"", true},
      {"nota\0con NUL"s, true},
      {"ñandú € 😀", true},
      {"\xF4\x8F\xBF\xBF", true},                       // U+10FFFF, the last code point
      {"\xED\x9F\xBF", true},                           // U+D7FF, just before the surrogates
      {run + "é" + run + "😀", true},                   // characters after whole and partial steps
      {run + "\x80", false},                            // a stray continuation byte after a run
      {"\xC0\xAF", false},                              // overlong "/"
      {"\xE0\x80\xAF", false},                          // overlong, three bytes
      {"\xF0\x80\x80\xAF", false},                      // overlong, four bytes
      {"\xED\xA0\x80", false},                          // a surrogate
      {"\xF4\x90\x80\x80", false},                      // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"a\xFF", false},
      {run + "\xE2\x82", false},                        // cut short at the end
      {"\xE2\x82" + run, false},                        // cut short by an ASCII byte
      {"\xC3\xA9\xC3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8, TellsAsciiFromWiderText) {
  const std::string run(13, 'a');
  struct Case {
    std::string bytes;
    bool ascii;
  };
  const Case cases[] = {
      {"", true},         {"nota\0con NUL\x7F"s, true},
      {run + run, true},  {"\x80" + run, false},  // in the first eight-byte step
      {run + "é", false},      // in the bytes after the last whole step
      {"é", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::is_ascii(c.bytes), c.ascii) << testing::PrintToString(c.bytes);
}

}  // namespace
