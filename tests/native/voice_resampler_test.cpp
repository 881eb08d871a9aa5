/*
 * Checks the way from a recording to a 16 kHz clip at three depths. A fake converter shows how the
 * input is cut into full chunks, a partial one and a flush; sines and constants then go through
 * resample_to_16k and are measured as signals; last, the converter is compared call by call with
 * ReferenceConverter, a slow computation of the same frames, and its inner-product kernels with
 * sums in double. A converter keeps its input history and output position between calls, so both
 * sides of a comparison must get the same chunks in the same order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio/capture/resample.h"
#include "audio/capture/sinc_dot.h"
#include "audio/capture/sinc_resampler.h"

namespace {

using namespace corvela_voice_core;

// Records how resample's feeding calls a converter; answers one sample per call.
struct RecordingConverter {
  std::size_t chunk = 1024;
  std::vector<std::string> calls;
  // Prefix of the calls that should fail, such as "flush"; while it is empty, no call fails.
  std::string fail_on;

  std::size_t chunk_size() const { return chunk; }
  // The call is recorded before the failure check, so a failed call is in the list too. The answer
  // is one channel with one sample, the number of calls so far: 1, then 2, and so on, which lets a
  // test see the order in which answers are joined.
  std::expected<ChannelFrames, std::string> answer(const std::string& call) {
    calls.push_back(call);
    // starts_with is true for an empty prefix, so without the second condition a converter with no
    // fail_on would fail at its first call.
    if (call.starts_with(fail_on) && !fail_on.empty()) return std::unexpected("sin memoria");
    return ChannelFrames{{static_cast<float>(calls.size())}};
  }
  std::expected<ChannelFrames, std::string> process(std::span<const std::span<const float>> in) {
    return answer("full " + std::to_string(in[0].size()));
  }
  std::expected<ChannelFrames, std::string> process_partial(std::span<const std::span<const float>> in) {
    return answer("partial " + std::to_string(in[0].size()));
  }
  std::expected<ChannelFrames, std::string> flush() { return answer("flush"); }
};

TEST(ResampleFeeding, FullChunksThenOnePartialThenTheFlush) {
  struct Case {
    std::size_t samples;
    std::vector<std::string> calls;
  };
  // The lists follow from dividing by the chunk of 1,024: 3,000 = 2 × 1,024 + 952 gives two full
  // calls and a partial one of 952. The flush comes last, to bring out what the converter still
  // holds.
  const Case cases[] = {
      {2048, {"full 1024", "full 1024", "flush"}},  // exact multiple: no partial chunk
      {100, {"partial 100", "flush"}},
      {1025, {"full 1024", "partial 1", "flush"}},
      {3000, {"full 1024", "full 1024", "partial 952", "flush"}},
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
  // The sample counts make the named step reachable: 2,048 begins with a full chunk, 100 goes
  // straight to the partial one, and in the last case that partial call succeeds before the flush
  // fails.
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
  // Ten samples and not none: an empty recording succeeds at rate 0, as the test above shows,
  // because it needs no converter.
  const std::vector<float> recorded(10, 0.5f);
  auto clip = resample_to_16k(recorded, 0);
  ASSERT_FALSE(clip);
  EXPECT_TRUE(clip.error().message.starts_with("no se pudo crear el resampler: ")) << clip.error().message;
}

// Sample i is taken at time i ÷ rate. The angle is computed afresh from i instead of adding a
// step, so rounding does not build up over a long signal.
std::vector<float> sine(double hz, double rate, std::size_t count, double amplitude) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return out;
}

// Amplitude and phase of one frequency over a stretch (a single-bin DFT).
struct Tone {
  double amplitude;
  double power_share;  // of all the power in the stretch
};
// Correlates x with a cosine and a sine of hz; hypot of the two sums drops the phase, so a delayed
// tone measures the same. A sine of amplitude A sums to A·n/2, hence the factor 2 ÷ n, and has
// power A²/2: 0.125 for A = 0.5. The share is 1 when the stretch holds nothing else. The stretch
// must span whole periods and must not be empty or silent, or the divisions have no meaning.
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
    // The 8,000 samples are half a second at 16 kHz: 220 periods at 440 Hz, 500 at 1,000 Hz and
    // 1,500 at 3,000 Hz. A broken period would leak power to other frequencies and lower
    // power_share.
    const Tone tone = measure(std::span(clip->samples).subspan(start, length), c.hz, 16'000.0);
    EXPECT_NEAR(tone.amplitude, 0.5, 0.005) << c.rate;
    EXPECT_GT(tone.power_share, 0.9999) << c.rate << ": power away from " << c.hz << " Hz";
  }
}

TEST(ResampleTo16k, AToneAboveTheNewNyquistIsRemoved) {
  auto clip = resample_to_16k(sine(10'000.0, 48'000, 48'000, 0.5), 48'000);
  ASSERT_TRUE(clip);
  double power = 0;
  // The input's RMS is 0.5 ÷ √2, about 0.354, so the limit of 0.001 asks for a drop of some 350
  // times. Without the filter the tone would come back folded to 16 - 10 = 6 kHz.
  for (std::size_t i = 2'000; i < 10'000; ++i) power += clip->samples[i] * clip->samples[i];
  EXPECT_LT(std::sqrt(power / 8'000), 1e-3);  // a 10 kHz tone cannot exist at 16 kHz
}

TEST(ResampleTo16k, OutputHoldsTheDelayedInputAndEveryCallsFrames) {
  struct Case {
    std::uint32_t rate;
    std::size_t samples;
    std::size_t calls;  // full chunks, a partial one when there is a rest, the flush
  };
  // For 44,100 samples, 43 full chunks take 44,032, a partial one takes the other 68 and the flush
  // makes 45 calls. For 5,000 there are 4 full chunks, a partial one of 904 and the flush: 6.
  const Case cases[] = {{48'000, 2'048, 3}, {44'100, 100, 2}, {44'100, 44'100, 45}, {22'050, 5'000, 6}};
  for (const auto& c : cases) {
    auto clip = resample_to_16k(std::vector<float>(c.samples, 0.1f), c.rate);
    ASSERT_TRUE(clip);
    const double ratio = 16'000.0 / c.rate;
    // Fixed input: every call takes 1,024 frames (padding included) and gives about that many
    // times the ratio; nothing is trimmed at either end.
    const double consumed = static_cast<double>(c.calls * 1'024);
    // In the first case 3 calls consume 3,072 frames, which at a ratio of 1/3 gives 1,024 samples.
    // The slack of one sample covers where the last output position falls in the final chunk.
    EXPECT_NEAR(static_cast<double>(clip->samples.size()), consumed * ratio, 1.0) << c.rate << "/" << c.samples;
    // The whole input, shifted by the converter's delay, is inside the clip.
    EXPECT_GE(static_cast<double>(clip->samples.size()), (c.samples + 128) * ratio) << c.rate << "/" << c.samples;
  }
}

TEST(ResampleTo16k, AConstantSettlesAtItsValueAfterTheDelay) {
  auto clip = resample_to_16k(std::vector<float>(48'000, 0.3f), 48'000);
  ASSERT_TRUE(clip);
  // Integer division: 42, just under the exact 42.67. The check at delay + 200 leaves ample room
  // for that.
  const std::size_t delay = 128 / 3;  // half the sinc length, at the output rate
  EXPECT_NEAR(clip->samples[0], 0.0f, 1e-6);  // silence before the input arrives
  // Output sample k ends at input frame 3k, so from k = 85 on a kernel of 256 taps sees nothing
  // but the constant, and k = 242 is well past that. Sample 15,000 ends at frame 45,000, before
  // the padding begins.
  EXPECT_NEAR(clip->samples[delay + 200], 0.3f, 1e-5);
  EXPECT_NEAR(clip->samples[15'000], 0.3f, 1e-5);
}

TEST(SincResampler, RefusesSettingsOutOfRange) {
  const SincParameters good{};
  struct Case {
    double ratio, max_relative;
    SincParameters sinc;
    std::size_t chunk, channels;
  };
  // Each row has one setting out of range and good values elsewhere, so the refusal can be laid to
  // that setting: the ratio three times, then max_relative, the three sinc parameters, the chunk
  // and the channel count.
  const Case cases[] = {
      {0.0, 2.0, good, 1024, 1},
      {-1.0, 2.0, good, 1024, 1},
      {std::numeric_limits<double>::infinity(), 2.0, good, 1024, 1},
      {0.5, 0.5, good, 1024, 1},
      {0.5, 2.0, {.sinc_len = 100, .f_cutoff = 0.95, .oversampling_factor = 256}, 1024, 1},
      {0.5, 2.0, {.sinc_len = 256, .f_cutoff = 1.5, .oversampling_factor = 256}, 1024, 1},
      {0.5, 2.0, {.sinc_len = 256, .f_cutoff = 0.95, .oversampling_factor = 0}, 1024, 1},
      {0.5, 2.0, good, 0, 1},
      {0.5, 2.0, good, 1024, 0},
  };
  for (const auto& c : cases) {
    auto r = WindowedSincResampler::create(c.ratio, c.max_relative, c.sinc, c.chunk, c.channels);
    ASSERT_FALSE(r) << c.ratio << " " << c.sinc.sinc_len << " " << c.chunk;
    EXPECT_FALSE(r.error().empty());
  }
}

TEST(SincResampler, RefusesChunksOfTheWrongSize) {
  auto r = WindowedSincResampler::create(0.5, 2.0, SincParameters{}, 64, 1);
  ASSERT_TRUE(r);
  // process needs exactly a chunk and process_partial takes at most one, so for a chunk of 64 the
  // lengths 63 and 65 are the nearest wrong ones.
  std::vector<float> short_chunk(63), long_partial(65);
  const std::span<const float> one[1] = {short_chunk};
  EXPECT_FALSE(r->process(one));
  const std::span<const float> too_long[1] = {long_partial};
  EXPECT_FALSE(r->process_partial(too_long));
  // 63 frames would do for a partial chunk, so it is the number of channels that is refused here.
  const std::span<const float> two[2] = {short_chunk, short_chunk};
  EXPECT_FALSE(r->process_partial(two));  // a mono converter
}

TEST(SincResampler, ChannelsAreConvertedAlike) {
  auto r = WindowedSincResampler::create(16'000.0 / 44'100.0, 2.0, SincParameters{}, 1024, 2);
  ASSERT_TRUE(r);
  const auto left = sine(500.0, 44'100, 1024, 0.4);
  std::vector<float> right(left.size());
  // Negating the input negates the products and sums without changing how they round, so the
  // outputs should mirror each other. A channel that read the other's history would break this.
  for (std::size_t i = 0; i < left.size(); ++i) right[i] = -left[i];
  const std::span<const float> chunk[2] = {left, right};
  auto out = r->process(chunk);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 2u);
  ASSERT_EQ((*out)[0].size(), (*out)[1].size());
  for (std::size_t i = 0; i < (*out)[0].size(); ++i) EXPECT_FLOAT_EQ((*out)[0][i], -(*out)[1][i]);
}

// The converter in its plainest form, for comparison: the whole table computed with sin and cos
// at every point, each frame's position k ÷ ratio in double, and each frame interpolated between
// its inner products with the two table rows around its fraction.
class ReferenceConverter {
 public:
  // Builds one row of taps for each fraction from 0 to 1 in steps of 1 ÷ oversampling_, both ends
  // included. The extra row at 1 lets run read row phase + 1 without a special case.
  ReferenceConverter(double ratio, std::size_t chunk) : ratio_(ratio), chunk_(chunk) {
    const SincParameters p{};
    taps_ = p.sinc_len;
    oversampling_ = p.oversampling_factor;
    // When the rate goes down, the filter must cut below the new, lower Nyquist limit: at 48 kHz
    // the ratio is 1/3 and the cutoff a third of f_cutoff. When it goes up, min leaves f_cutoff as
    // it is.
    const double cutoff = p.f_cutoff * std::min(1.0, ratio);
    const double half = static_cast<double>(taps_ / 2);
    // A four-term Blackman-Harris window. u runs from 0 at one edge of the kernel to 1 at the
    // other; the value is about 0.00006 at both edges and 1 at u = 0.5.
    const auto window = [](double u) {
      const double x = 2.0 * std::numbers::pi * u;
      return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
    };
    table_.resize((oversampling_ + 1) * taps_);
    for (std::size_t phase = 0; phase <= oversampling_; ++phase) {
      std::vector<double> values(taps_);
      double sum = 0.0;
      for (std::size_t i = 0; i < taps_; ++i) {
        // Distance in input frames between tap i and the kernel's centre. For phase 0 it is 0 at i
        // = half - 1 and -half at the last tap, which meets the newest frame: hence a delay of
        // half the kernel.
        const double t = static_cast<double>(phase) / static_cast<double>(oversampling_) + half - 1.0 -
                         static_cast<double>(i);
        const double x = std::numbers::pi * cutoff * t;
        const double w = window((t + half) / static_cast<double>(taps_));
        // At t = 0 the quotient would be 0 ÷ 0, so its limit of 1 is used. The window is
        // multiplied in twice, which squares it and pushes the edges closer to zero.
        values[i] = cutoff * (t == 0.0 ? 1.0 : std::sin(x) / x) * w * w;
        sum += values[i];
      }
      // Dividing by the sum makes the taps of a row add up to 1, so a constant keeps its level at
      // any fraction; otherwise the level would vary from row to row.
      for (std::size_t i = 0; i < taps_; ++i) table_[phase * taps_ + i] = static_cast<float>(values[i] / sum);
    }
    input_.assign(taps_, 0.0f);  // silence before the first frame
  }

  // `frames` of input (at most a chunk), padded with silence to a whole chunk.
  std::vector<float> run(std::span<const float> frames) {
    input_.insert(input_.end(), frames.begin(), frames.end());
    // Together with the insert this adds exactly chunk_ frames: 700 of 1,024 get 324 zeros, and an
    // empty span becomes a whole chunk of silence, which is how the tests run a flush.
    input_.resize(input_.size() + chunk_ - frames.size(), 0.0f);
    const auto received = static_cast<std::int64_t>(input_.size() - taps_);
    std::vector<float> out;
    // Gives the frames whose newest input has arrived, and leaves next_ for the following call. At
    // a ratio of 1/3 a first chunk of 1,024 gives k = 0 to 341, since 341 × 3 = 1,023 is its last
    // frame; the second call starts at k = 342, position 1,026.
    while (true) {
      const double position = static_cast<double>(next_) / ratio_;
      const double whole = std::floor(position);
      const auto newest = static_cast<std::int64_t>(whole);
      if (newest >= received) break;
      // At 44.1 kHz output frame 1 lies at 2.75625. With 256 steps its fraction 0.75625 scales to
      // 193.6: row 193, with a weight of 0.6 towards row 194.
      const double scaled = (position - whole) * static_cast<double>(oversampling_);
      // The cap keeps phase + 1 inside the table should the product round up to oversampling_; the
      // weight is then 1, which selects the last row.
      const auto phase = std::min(static_cast<std::size_t>(scaled), oversampling_ - 1);
      const auto weight = static_cast<float>(scaled - static_cast<double>(phase));
      // input_ begins with taps_ zeros, so frame j is stored at taps_ + j and a window ending at
      // newest starts at newest + 1. The first windows reach back into that silence.
      const float* x = &input_[static_cast<std::size_t>(newest + 1)];  // taps frames ending at `newest`
      const float below = dot(x, &table_[phase * taps_]), above = dot(x, &table_[(phase + 1) * taps_]);
      out.push_back(below + (above - below) * weight);
      ++next_;
    }
    return out;
  }

 private:
  // In float, in eight running sums.
  float dot(const float* x, const float* h) const {
    // The loop takes eight taps at a time and has no remainder step, so taps_ must be a multiple
    // of 8. The order of float additions affects the rounding, so the sums are joined in a fixed
    // order.
    float sums[8] = {};
    for (std::size_t i = 0; i < taps_; i += 8) {
      for (std::size_t j = 0; j < 8; ++j) sums[j] += x[i + j] * h[i + j];
    }
    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
  }

  double ratio_;
  std::size_t chunk_, taps_ = 0, oversampling_ = 0;
  std::vector<float> table_;
  std::vector<float> input_;  // every frame so far, after taps_ frames of silence
  // Index of the next output frame, counted over the whole stream and not within a call.
  std::uint64_t next_ = 0;
};

// Full-scale noise: the largest sums, so the largest rounding differences.
std::vector<float> noise(std::size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> out(count);
  for (auto& v : out) v = uniform(gen);
  return out;
}

TEST(SincResampler, GivesTheStraightforwardComputationsFramesOnEveryCall) {
  struct Case {
    std::uint32_t rate;
    std::size_t fraction_rows;  // what the converter should find for the ratio 16,000 ÷ rate
  };
  // In lowest terms 16,000 ÷ 44,100 is 160/441, so the positions k × 441 ÷ 160 have fractions that
  // repeat after 160 frames, and 160 rows cover them. Likewise 8,000 gives 2/1 and 2 rows, 96,000
  // gives 1/6 and 1 row. A 0 stands for no such rows.
  const Case rates[] = {
      {48'000, 1},    {44'100, 160}, {22'050, 320}, {8'000, 2}, {11'025, 640}, {96'000, 1},
      {1'584'000, 0},  // 1/99, where k ÷ ratio in double falls just below a whole frame: the table
      {44'056, 0},     // 2,000/5,507: too many fractions for rows of their own
      {12'345, 0},
  };
  struct Feed {
    std::size_t chunk;
    std::vector<std::size_t> calls;  // frames per call: a chunk is full, less is partial, 0 is a flush
  };
  // The feeds use 8,892, 2,016 and 3,200 frames, within the 10,000 of noise. The second has
  // partial chunks and flushes in mid-stream, after which the calls must carry on from the padded
  // position.
  const Feed feeds[] = {
      {1024, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 700, 0}},
      {333, {333, 333, 17, 333, 333, 333, 0, 0, 333, 1}},
      {8, std::vector<std::size_t>(400, 8)},  // chunks far shorter than the kernel
  };
  for (const auto& [rate, fraction_rows] : rates) {
    const double ratio = 16'000.0 / rate;
    for (const auto& feed : feeds) {
      auto ours = WindowedSincResampler::create(ratio, 2.0, SincParameters{}, feed.chunk, 1);
      ASSERT_TRUE(ours);
      EXPECT_EQ(ours->fraction_rows(), fraction_rows) << rate;
      ReferenceConverter reference(ratio, feed.chunk);
      const auto input = noise(10'000, rate);
      std::size_t at = 0, compared = 0;
      float worst = 0.0f;
      for (std::size_t call = 0; call < feed.calls.size(); ++call) {
        const std::size_t frames = feed.calls[call];
        const std::span<const float> channel[1] = {std::span(input).subspan(at, frames)};
        at += frames;
        auto got = frames == feed.chunk ? ours->process(channel)
                   : frames == 0        ? ours->flush()
                                        : ours->process_partial(channel);
        ASSERT_TRUE(got) << rate;
        const auto expected = reference.run(channel[0]);
        // The counts must agree in each call and not just in total, so a frame given a call early
        // or late fails here. Both may be 0: at 1/99 with chunks of 8, the second frame, near
        // position 99, comes in the thirteenth call.
        ASSERT_EQ((*got)[0].size(), expected.size()) << rate << " Hz, chunk " << feed.chunk << ", call " << call;
        for (std::size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs((*got)[0][i] - expected[i]));
        compared += expected.size();
      }
      // Without this, a run that gave no frames would leave worst at 0 and pass.
      EXPECT_GT(compared, 0u) << rate;
      EXPECT_LE(worst, 1e-6f) << rate << " Hz, chunk " << feed.chunk;
    }
  }
}

TEST(SincResampler, EachChannelMatchesTheStraightforwardComputation) {
  const double ratio = 16'000.0 / 44'100.0;
  auto ours = WindowedSincResampler::create(ratio, 2.0, SincParameters{}, 1024, 2);
  ASSERT_TRUE(ours);
  // One reference per channel, since each holds its own history. The seeds differ, so swapped or
  // mixed channels would not match.
  ReferenceConverter left_reference(ratio, 1024), right_reference(ratio, 1024);
  const auto left = noise(3'000, 1), right = noise(3'000, 2);
  for (std::size_t at = 0; at < left.size(); at += 1024) {
    const std::size_t frames = std::min<std::size_t>(1024, left.size() - at);
    const std::span<const float> chunk[2] = {std::span(left).subspan(at, frames), std::span(right).subspan(at, frames)};
    auto got = frames == 1024 ? ours->process(chunk) : ours->process_partial(chunk);
    ASSERT_TRUE(got);
    const auto expected_left = left_reference.run(chunk[0]), expected_right = right_reference.run(chunk[1]);
    ASSERT_EQ((*got)[0].size(), expected_left.size());
    ASSERT_EQ((*got)[1].size(), expected_right.size());
    for (std::size_t i = 0; i < expected_left.size(); ++i) {
      EXPECT_NEAR((*got)[0][i], expected_left[i], 1e-6);
      EXPECT_NEAR((*got)[1][i], expected_right[i], 1e-6);
    }
  }
}

TEST(SincDot, EveryFormTheProcessorRunsGivesTheSums) {
  const auto x = noise(4'000, 7), a = noise(272, 8), b = noise(272, 9);
  // Σ window[i]·h[i] in double, with the window read forwards or backwards.
  const auto want = [](const float* window, const float* h, std::size_t n, bool mirrored) {
    double sum = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // By the formula in ReferenceConverter, the row for fraction 1 - f is the row for f read
      // backwards. One set of coefficients can therefore serve both fractions if the window is
      // read in reverse.
      const double term = static_cast<double>(mirrored ? window[n - 1 - i] : window[i]) * h[i];
      sum += term;
      scale += std::abs(term);
    }
    // The tolerance follows the sum of absolute terms and not the result: noise can cancel to
    // nearly 0 while the rounding errors keep the size of the terms.
    return std::pair{sum, 1e-6 * scale};
  };
  for (const auto& kernels : sinc_dot::supported()) {
    for (std::size_t n : {8u, 24u, 32u, 40u, 256u, 264u}) {
      float got_a = 0.0f, got_b = 0.0f;
      kernels.dot_pair(x.data(), a.data(), b.data(), n, &got_a, &got_b);
      const auto [want_a, tolerance_a] = want(x.data(), a.data(), n, false);
      const auto [want_b, tolerance_b] = want(x.data(), b.data(), n, false);
      EXPECT_NEAR(got_a, want_a, tolerance_a) << kernels.name << " " << n;
      EXPECT_NEAR(got_b, want_b, tolerance_b) << kernels.name << " " << n;

      // Every mix of forward and mirrored frames up to more than one pass of each, windows 7
      // frames apart, results 3 apart (a mark between them must stay).
      for (std::size_t forward = 0; forward <= 9; ++forward) {
        for (std::size_t mirrored = 0; mirrored <= 7; ++mirrored) {
          // Results go to indices 0, 3, 6 and so on. For 9 of them there are 28 elements, so the
          // mark after the last, at 25, exists; a count of 0 still leaves one element.
          std::vector<float> out_forward(3 * forward + 1, -9.0f), out_mirrored(3 * mirrored + 1, -9.0f);
          const float* mirrored_x = x.data() + 100;
          const sinc_dot::RowWork work[2] = {
              {a.data(), {x.data(), forward, out_forward.data()}, {mirrored_x, mirrored, out_mirrored.data()}},
              {b.data(), {}, {}},  // nothing to do
          };
          kernels.shared_rows(work, 2, 7, 3, n);
          for (std::size_t j = 0; j < forward; ++j) {
            const auto [sum, tolerance] = want(x.data() + 7 * j, a.data(), n, false);
            EXPECT_NEAR(out_forward[3 * j], sum, tolerance) << kernels.name << " " << n << " forward " << j;
            EXPECT_EQ(out_forward[3 * j + 1], -9.0f);
          }
          for (std::size_t j = 0; j < mirrored; ++j) {
            const auto [sum, tolerance] = want(mirrored_x + 7 * j, a.data(), n, true);
            EXPECT_NEAR(out_mirrored[3 * j], sum, tolerance) << kernels.name << " " << n << " mirrored " << j;
            EXPECT_EQ(out_mirrored[3 * j + 1], -9.0f);
          }
        }
      }
    }
  }
}

}  // namespace
