#include "shell/services/dialog_text.h"

#include <gtest/gtest.h>

namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(DialogText, LongTextsAreCutOnACharacterAndSaySo) {
  EXPECT_EQ(shell::shown_dialog_text(""), "");
  const std::string exact = repeated("a", 4'000);
  EXPECT_EQ(shell::shown_dialog_text(exact), exact);
  EXPECT_EQ(shell::shown_dialog_text(exact + "b"), exact + "… (texto recortado)");
  // Characters, not bytes: 4,000 two-byte letters stay whole, and a 10 MB text shows 4,000 of them.
  EXPECT_EQ(shell::shown_dialog_text(repeated("ñ", 4'000)), repeated("ñ", 4'000));
  EXPECT_EQ(shell::shown_dialog_text(repeated("ñ", 5'000'000)), repeated("ñ", 4'000) + "… (texto recortado)");
}

}  // namespace
