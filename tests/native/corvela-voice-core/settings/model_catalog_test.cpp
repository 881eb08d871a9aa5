/*
 * Checks that a voice model is found by its exact id, letter case and spaces included, and that
 * each catalogue entry carries a checksum of 64 lowercase hexadecimal digits.
 */
#include "settings/model_catalog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace corvela_voice_core;

TEST(VoiceCatalogue, FindsExactIdsOnly) {
  ASSERT_TRUE(find_model("small-q8_0"));
  EXPECT_EQ(find_model("small-q8_0")->label, "Compacto (Macs con poca RAM)");
  EXPECT_FALSE(find_model("Small-q8_0"));
  EXPECT_FALSE(find_model("small-q8_0 "));
  for (const auto& entry : kVoiceModelCatalog) {
    EXPECT_EQ(entry.sha256.size(), 64u) << entry.id;
    EXPECT_EQ(entry.sha256.find_first_not_of("0123456789abcdef"), std::string_view::npos) << entry.id;
  }
}

}  // namespace
