/*
 * Checks that decoding accepts only the one padded standard form of each byte string, and that
 * encoding produces that form.
 */
#include "shell/core/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

// "RWQ=" ends in Q, value 16, whose two spare low bits are zero; "RWR=" ends in R, value 17, which
// leaves a bit set and is refused.
TEST(Base64, DecodesOnlyCanonicalStandardText) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"", ""},
      {"RWQ=", "Ed"},
      {"RWRO", "EdN"},
      {"RWR+/w==", "Ed~\xff"},  // both characters beyond the letters and digits
      {"RWR-_w==", std::nullopt},  // the URL-safe alphabet is another encoding
      {"RWQ", std::nullopt},       // unpadded
      {"RW=Q", std::nullopt},      // padding inside
      {"RWR=", std::nullopt},      // bits left over after the last byte
      {"R===", std::nullopt},
      {"RWQ=\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::decode_base64(c.text), c.bytes) << c.text;
  }
}

TEST(Base64, StandardPaddedForm) {
  // The explicit length 4 keeps the leading zero byte, which would otherwise end the string.
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xFF\xFE\x80", 4), "AP/+gA=="},
  };
  for (const auto& [bytes, text] : rows) {
    EXPECT_EQ(shell::encode_base64(bytes), text);
    EXPECT_EQ(shell::decode_base64(text), bytes) << text;
  }
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9", "Zg==Zg==", "Zm-_", "=Zg="}) {
    EXPECT_EQ(shell::decode_base64(bad), std::nullopt) << bad;
  }
}

}  // namespace
