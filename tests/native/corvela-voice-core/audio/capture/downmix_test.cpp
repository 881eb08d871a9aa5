/*
 * Checks the arithmetic applied to captured blocks: averaging interleaved channels into mono, and
 * measuring the level.
 */
#include "audio/capture/downmix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace corvela_voice_core;

TEST(Downmix, AveragesEachFrameOverTheFullChannelCount) {
  struct Case {
    std::vector<float> block;
    std::uint16_t channels;
    std::vector<float> mono;
  };
  const std::vector<Case> cases = {
      {{0.2f, 0.4f, 0.6f, 0.8f}, 2, {0.3f, 0.7f}},
      {{1, 2, 3, 4, 5}, 2, {1.5f, 3.5f, 2.5f}},  // the lone fifth sample over 2
      {{0.5f, -0.5f}, 1, {0.5f, -0.5f}},
      {{3, 3, 3}, 3, {3}},
      {{}, 2, {}},
      {{1, 2, 3}, 0, {}},  // a configuration without channels gives nothing, and no failure
  };
  for (const auto& c : cases) {
    const auto mono = downmix_to_mono(c.block, c.channels);
    // Sizes must match first, since the loop indexes both lists.
    ASSERT_EQ(mono.size(), c.mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) EXPECT_FLOAT_EQ(mono[i], c.mono[i]);
  }
}

TEST(Downmix, LevelIsTheRootMeanSquare) {
  EXPECT_FLOAT_EQ(rms_level(std::vector<float>{0.5f, -0.5f, 0.5f, -0.5f}), 0.5f);
  // (9 + 16) / 2 is 12.5 before the root.
  EXPECT_FLOAT_EQ(rms_level(std::vector<float>{3.0f, 4.0f}), std::sqrt(12.5f));
  // An empty block gives 0 rather than the undefined 0 / 0.
  EXPECT_FLOAT_EQ(rms_level({}), 0.0f);
}

}  // namespace
