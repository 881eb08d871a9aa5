#include "audio/capture/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "support/test_signals.h"

namespace {

using namespace corvela_voice_core;
using namespace signal_testing;

// Records how resample's feeding calls a converter; answers one sample per call.
struct RecordingConverter {
  std::size_t chunk = 1024;
  std::vector<std::string> calls;
  std::string fail_on;

  std::size_t chunk_size() const { return chunk; }
  std::expected<ChannelFrames, std::string> answer(const std::string& call) {
    calls.push_back(call);
    if (call.starts_with(fail_on) && !fail_on.empty()) return std::unexpected("sin memoria");
    return ChannelFrames{{static_cast<float>(calls.size())}};
  }
  std::expected<ChannelFrames, std::string> process_chunks(std::span<const std::span<const float>> in) {
    return answer("full " + std::to_string(in[0].size()));
  }
  std::expected<ChannelFrames, std::string> process_partial(std::span<const std::span<const float>> in) {
    return answer("partial " + std::to_string(in[0].size()));
  }
  std::expected<ChannelFrames, std::string> flush() { return answer("flush"); }
};

TEST(ResampleFeeding, FullChunksFourAtATimeThenOnePartialThenTheFlush) {
  struct Case {
    std::size_t samples;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {2048, {"full 2048", "flush"}},  // exact multiple: no partial chunk
      {100, {"partial 100", "flush"}},
      {1025, {"full 1024", "partial 1", "flush"}},
      {3000, {"full 2048", "partial 952", "flush"}},
      {9 * 1024 + 10, {"full 4096", "full 4096", "full 1024", "partial 10", "flush"}},  // four chunks at most
  };
  for (const auto& c : cases) {
    RecordingConverter converter;
    std::vector<float> input(c.samples, 0.25f);
    auto out = feed_in_chunks(converter, input, 0);
    ASSERT_TRUE(out) << c.samples;
    EXPECT_EQ(converter.calls, c.calls) << c.samples;
    // Channel 0 of every answer, in call order.
    std::vector<float> expected;
    for (std::size_t i = 1; i <= c.calls.size(); ++i) expected.push_back(static_cast<float>(i));
    EXPECT_EQ(*out, expected);
  }
}

TEST(ResampleFeeding, EachStepNamesItsFailure) {
  struct Case {
    std::size_t samples;
    const char* fail_on;
    const char* message;
  };
  const Case cases[] = {
      {2048, "full", "resampleo: sin memoria"},
      {100, "partial", "resampleo final: sin memoria"},
      {100, "flush", "resampleo (cola): sin memoria"},
  };
  for (const auto& c : cases) {
    RecordingConverter converter;
    converter.fail_on = c.fail_on;
    std::vector<float> input(c.samples, 0.0f);
    auto out = feed_in_chunks(converter, input, 0);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().kind, VoiceCoreErrorKind::Audio);
    EXPECT_EQ(out.error().message, c.message);
  }
}

TEST(ResampleTo16k, EmptyAndNativeRateNeedNoConverter) {
  auto empty = resample_to_16k({}, 48'000);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->samples.empty());
  EXPECT_EQ(empty->sample_rate, 16'000u);

  // No converter for an empty recording, even at a rate no converter takes.
  auto empty_at_zero = resample_to_16k({}, 0);
  ASSERT_TRUE(empty_at_zero);
  EXPECT_EQ(empty_at_zero->sample_rate, 16'000u);

  const std::vector<float> recorded{0.1f, -0.2f, 0.3f};
  auto same = resample_to_16k(recorded, 16'000);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->samples, recorded);
}

TEST(ResampleTo16k, ARateOfZeroCannotMakeAConverter) {
  const std::vector<float> recorded(10, 0.5f);
  auto clip = resample_to_16k(recorded, 0);
  ASSERT_FALSE(clip);
  EXPECT_TRUE(clip.error().message.starts_with("no se pudo crear el resampler: ")) << clip.error().message;
}

// Amplitude and phase of one frequency over a stretch (a single-bin DFT).
struct Tone {
  double amplitude;
  double power_share;  // of all the power in the stretch
};
Tone measure(std::span<const float> x, double hz, double rate) {
  double re = 0, im = 0, power = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double angle = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    re += x[i] * std::cos(angle);
    im += x[i] * std::sin(angle);
    power += static_cast<double>(x[i]) * x[i];
  }
  const double n = static_cast<double>(x.size());
  const double amplitude = 2.0 * std::hypot(re, im) / n;
  return {amplitude, (amplitude * amplitude / 2.0) / (power / n)};
}

TEST(ResampleTo16k, ASineKeepsItsFrequencyAndAmplitude) {
  struct Case {
    std::uint32_t rate;
    double hz;
  };
  const Case cases[] = {{48'000, 440.0}, {44'100, 1'000.0}, {22'050, 3'000.0}, {8'000, 1'000.0}};
  for (const auto& c : cases) {
    const std::size_t count = c.rate;  // one second
    auto clip = resample_to_16k(sine(c.hz, c.rate, count, 0.5), c.rate);
    ASSERT_TRUE(clip) << c.rate;
    // Skip the start-up delay and the tail; measure a stretch of whole periods in the middle.
    const std::size_t start = 2'000, length = 8'000;
    ASSERT_GT(clip->samples.size(), start + length);
    const Tone tone = measure(std::span(clip->samples).subspan(start, length), c.hz, 16'000.0);
    EXPECT_NEAR(tone.amplitude, 0.5, 0.005) << c.rate;
    EXPECT_GT(tone.power_share, 0.9999) << c.rate << ": power away from " << c.hz << " Hz";
  }
}

TEST(ResampleTo16k, AToneAboveTheNewNyquistIsRemoved) {
  auto clip = resample_to_16k(sine(10'000.0, 48'000, 48'000, 0.5), 48'000);
  ASSERT_TRUE(clip);
  double power = 0;
  for (std::size_t i = 2'000; i < 10'000; ++i) power += clip->samples[i] * clip->samples[i];
  EXPECT_LT(std::sqrt(power / 8'000), 1e-3);  // a 10 kHz tone cannot exist at 16 kHz
}

TEST(ResampleTo16k, OutputHoldsTheDelayedInputAndEveryCallsFrames) {
  struct Case {
    std::uint32_t rate;
    std::size_t samples;
    std::size_t calls;  // full chunks, a partial one when there is a rest, the flush
  };
  const Case cases[] = {{48'000, 2'048, 3}, {44'100, 100, 2}, {44'100, 44'100, 45}, {22'050, 5'000, 6}};
  for (const auto& c : cases) {
    auto clip = resample_to_16k(std::vector<float>(c.samples, 0.1f), c.rate);
    ASSERT_TRUE(clip);
    const double ratio = 16'000.0 / c.rate;
    // Fixed input: every call takes 1,024 frames (padding included) and gives about that many
    // times the ratio; nothing is trimmed at either end.
    const double consumed = static_cast<double>(c.calls * 1'024);
    EXPECT_NEAR(static_cast<double>(clip->samples.size()), consumed * ratio, 1.0) << c.rate << "/" << c.samples;
    // The whole input, shifted by the converter's delay, is inside the clip.
    EXPECT_GE(static_cast<double>(clip->samples.size()), (c.samples + 128) * ratio) << c.rate << "/" << c.samples;
  }
}

TEST(ResampleTo16k, AConstantSettlesAtItsValueAfterTheDelay) {
  auto clip = resample_to_16k(std::vector<float>(48'000, 0.3f), 48'000);
  ASSERT_TRUE(clip);
  const std::size_t delay = 128 / 3;  // half the sinc length, at the output rate
  EXPECT_NEAR(clip->samples[0], 0.0f, 1e-6);  // silence before the input arrives
  EXPECT_NEAR(clip->samples[delay + 200], 0.3f, 1e-5);
  EXPECT_NEAR(clip->samples[15'000], 0.3f, 1e-5);
}

}  // namespace
