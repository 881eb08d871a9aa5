/*
 * Generates two keys and checks that they differ, have 32 characters and match only a complete
 * copy of their own text among the candidates tried.
 */
#include "shell/bridge/invoke_key.h"

#include <gtest/gtest.h>

namespace {

TEST(InvokeKey, FreshPerRunAndComparedWhole) {
  auto first = shell::InvokeKey::generate();
  auto second = shell::InvokeKey::generate();
  const std::string& text = first.reveal_for_page_script();
  EXPECT_EQ(text.size(), 32u);
  EXPECT_NE(text, second.reveal_for_page_script());
  EXPECT_TRUE(first.matches(text));
  // One character short, then one too many: comparing just the common part would accept both.
  EXPECT_FALSE(first.matches(text.substr(0, 31)));
  EXPECT_FALSE(first.matches(text + "0"));
  EXPECT_FALSE(first.matches(second.reveal_for_page_script()));
  EXPECT_FALSE(first.matches(""));
}

}  // namespace
