/*
 * Tests the windowed sinc converter from its settings and chunk sizes up to the frames it puts
 * out. Refusals come first, then consistency: chunks given together or one by one, and a channel
 * against its negation. The last two tests feed the same noise to the converter and to
 * ReferenceConverter, a slow version written out here, and compare them call by call. Both keep
 * their history and output position between calls, so one pair of objects must see a whole feed in
 * order.
 */
#include "audio/capture/sinc_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "support/test_signals.h"

namespace {

using namespace corvela_voice_core;
using namespace signal_testing;

// Each row spoils one setting and keeps the others usable, so a refusal points at that setting.
TEST(SincResampler, RefusesSettingsOutOfRange) {
  const SincParameters good{};
  struct Case {
    double ratio, max_relative;
    SincParameters sinc;
    std::size_t chunk, channels;
  };
  // clang-format off: clang-format 19 does not settle on this table (each run changes it again)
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
  // clang-format on
  for (const auto& c : cases) {
    auto r = WindowedSincResampler::create(c.ratio, c.max_relative, c.sinc, c.chunk, c.channels);
    // The assertion has to stop the test here, since error() may not be read from a result that
    // holds a value.
    ASSERT_FALSE(r) << c.ratio << " " << c.sinc.sinc_len << " " << c.chunk;
    EXPECT_FALSE(r.error().empty());
  }
}

TEST(SincResampler, RefusesChunksOfTheWrongSize) {
  auto r = WindowedSincResampler::create(0.5, 2.0, SincParameters{}, 64, 1);
  ASSERT_TRUE(r);
  // One frame under the chunk of 64 for process, which needs it whole, and one frame over for
  // process_partial, which takes at most a chunk.
  std::vector<float> short_chunk(63), long_partial(65);
  const std::span<const float> one[1] = {short_chunk};
  EXPECT_FALSE(r->process(one));
  const std::span<const float> too_long[1] = {long_partial};
  EXPECT_FALSE(r->process_partial(too_long));
  // 63 frames are a fair length for a partial chunk, so in process_partial the second channel is
  // what gets refused.
  const std::span<const float> two[2] = {short_chunk, short_chunk};
  EXPECT_FALSE(r->process_partial(two));  // a mono converter
  // Several chunks: a whole multiple of the chunk, and at least one.
  std::vector<float> three_chunks(192), not_whole(130);
  // 192 is 3 · 64 and passes; 130 is 2 · 64 + 2 and leaves two frames over. The good call comes
  // last, so it also shows that the refusals before it leave the converter usable.
  const std::span<const float> several[1] = {three_chunks}, none[1] = {std::span<const float>{}},
                               broken[1] = {not_whole};
  EXPECT_FALSE(r->process_chunks(none));
  EXPECT_FALSE(r->process_chunks(broken));
  EXPECT_FALSE(r->process_chunks(two));
  EXPECT_TRUE(r->process_chunks(several));
}

TEST(SincResampler, SeveralChunksAtOnceGiveWhatOneAtATimeGives) {
  // Rows of their own fractions (44.1 kHz, 48 kHz) and the table (12,345 Hz).
  for (const std::uint32_t rate : {44'100u, 48'000u, 12'345u}) {
    const double ratio = 16'000.0 / rate;
    constexpr std::size_t chunk = 333;
    const auto input = noise(20 * chunk + 100, rate);
    // Each call builds a new converter and feeds it the same 20 chunks, then the 100 frames left
    // over, then a flush. The counts in a list must add up to 20, or the remainder would no longer
    // fit a partial chunk.
    const auto convert = [&](const std::vector<std::size_t>& chunks_per_call) {
      auto r = WindowedSincResampler::create(ratio, 2.0, SincParameters{}, chunk, 1);
      std::vector<float> out;
      const auto append = [&](const std::expected<ChannelFrames, std::string>& got) {
        EXPECT_TRUE(got) << rate;
        if (got) out.insert(out.end(), (*got)[0].begin(), (*got)[0].end());
      };
      std::size_t at = 0;
      for (const std::size_t chunks : chunks_per_call) {
        const std::span<const float> channel[1] = {std::span(input).subspan(at, chunks * chunk)};
        at += chunks * chunk;
        append(chunks == 1 ? r->process(channel) : r->process_chunks(channel));
      }
      const std::span<const float> rest[1] = {std::span(input).subspan(at)};
      append(r->process_partial(rest));
      append(r->flush());
      return out;
    };
    const auto one_by_one = convert(std::vector<std::size_t>(20, 1));
    // Empty outputs would compare equal too, so the length is checked first: at 48 kHz the 6,660
    // frames of whole chunks alone make 2,220.
    EXPECT_GT(one_by_one.size(), 20 * chunk * ratio) << rate;
    EXPECT_EQ(convert({3, 1, 7, 2, 4, 3}), one_by_one) << rate;  // the same to the bit
    EXPECT_EQ(convert({20}), one_by_one) << rate;
  }
}

TEST(SincResampler, ChannelsAreConvertedAlike) {
  auto r = WindowedSincResampler::create(16'000.0 / 44'100.0, 2.0, SincParameters{}, 1024, 2);
  ASSERT_TRUE(r);
  const auto left = sine(500.0, 44'100, 1024, 0.4);
  std::vector<float> right(left.size());
  // Conversion is linear, so negated input must give negated output, frame for frame.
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
  ReferenceConverter(double ratio, std::size_t chunk) : ratio_(ratio), chunk_(chunk) {
    const SincParameters p{};
    taps_ = p.sinc_len;
    oversampling_ = p.oversampling_factor;
    // When the rate goes down, the cutoff shrinks with it to stay under half the output rate: for
    // 48 kHz to 16 kHz it is a third of f_cutoff. Going up, min keeps it at f_cutoff.
    const double cutoff = p.f_cutoff * std::min(1.0, ratio);
    const double half = static_cast<double>(taps_) / 2.0;
    // A four-term Blackman-Harris window over u from 0 to 1: about 0.00006 at the ends and 1 at u
    // = 0.5. It is applied squared below.
    const auto window = [](double u) {
      const double x = 2.0 * std::numbers::pi * u;
      return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
    };
    // One row more than there are phases, because run() also reads row phase + 1, and for the last
    // phase that is row oversampling_.
    table_.resize((oversampling_ + 1) * taps_);
    for (std::size_t phase = 0; phase <= oversampling_; ++phase) {
      std::vector<double> values(taps_);
      double sum = 0.0;
      for (std::size_t i = 0; i < taps_; ++i) {
        // Distance in input frames from the kernel's centre to tap i. At phase 0 it is zero for i
        // = half - 1, which puts the output half a kernel behind the newest frame.
        const double t =
            static_cast<double>(phase) / static_cast<double>(oversampling_) + half - 1.0 - static_cast<double>(i);
        const double x = std::numbers::pi * cutoff * t;
        const double w = window((t + half) / static_cast<double>(taps_));
        // sin(x) / x tends to 1 at the centre, where computing it would divide 0 by 0.
        values[i] = cutoff * (t == 0.0 ? 1.0 : std::sin(x) / x) * w * w;
        sum += values[i];
      }
      // Dividing by the row's own sum makes each row add up to 1, so a constant signal keeps its
      // level whatever the fraction.
      for (std::size_t i = 0; i < taps_; ++i) table_[phase * taps_ + i] = static_cast<float>(values[i] / sum);
    }
    input_.assign(taps_, 0.0f);  // silence before the first frame
  }

  // `frames` of input (at most a chunk), padded with silence to a whole chunk.
  std::vector<float> run(std::span<const float> frames) {
    input_.insert(input_.end(), frames.begin(), frames.end());
    // An empty span adds a whole chunk of silence, which is how the reference stands in for a
    // flush. The padding stays in the history and counts as received input.
    input_.resize(input_.size() + chunk_ - frames.size(), 0.0f);
    const auto received = static_cast<std::int64_t>(input_.size() - taps_);
    std::vector<float> out;
    while (true) {
      // Computed afresh from the frame count rather than by adding steps, so rounding errors do
      // not pile up over a long feed.
      const double position = static_cast<double>(next_) / ratio_;
      const double whole = std::floor(position);
      const auto newest = static_cast<std::int64_t>(whole);
      // next_ stays put here, so the frame is the first of the next call. With 1,024 frames at
      // ratio 1/3, frame 341 needs input 1,023 and is made; frame 342 needs 1,026 and waits.
      if (newest >= received) break;
      const double scaled = (position - whole) * static_cast<double>(oversampling_);
      // With an oversampling of 256, a fraction of 0.3 gives 76.8: row 76 and weight 0.8 towards
      // row 77. If the product reached 256, the cap would give row 255 with weight 1, still inside
      // the table.
      const auto phase = std::min(static_cast<std::size_t>(scaled), oversampling_ - 1);
      const auto weight = static_cast<float>(scaled - static_cast<double>(phase));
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
    // The number of taps must be a multiple of eight, or the last pass would read beyond the row.
    // Float addition depends on its order, so regrouping these sums can change the last bits.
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
  std::uint64_t next_ = 0;
};

TEST(SincResampler, GivesTheStraightforwardComputationsFramesOnEveryCall) {
  struct Case {
    std::uint32_t rate;
    // The numerator of the reduced ratio: 16,000 ÷ 44,100 is 160/441, so positions k · 441/160
    // have 160 different fractions. 0 means no rows of their own, and the frames come from
    // interpolating the table.
    std::size_t fraction_rows;  // what the converter should find for the ratio 16,000 ÷ rate
  };
  // clang-format off: clang-format 19 does not settle on this table (each run changes it again)
  const Case rates[] = {
      {48'000, 1},    {44'100, 160}, {22'050, 320}, {8'000, 2}, {11'025, 640}, {96'000, 1},
      {1'584'000, 0},  // 1/99, where k ÷ ratio in double falls just below a whole frame: the table
      {44'056, 0},     // 2,000/5,507: too many fractions for rows of their own
      {12'345, 0},
  };
  // clang-format on
  struct Feed {
    std::size_t chunk;
    std::vector<std::size_t> calls;  // frames per call: a chunk is full, less is partial, 0 is a flush
  };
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
      // Must cover the longest feed, 8 · 1,024 + 700 = 8,892 frames, since subspan does not check
      // its range.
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
        // Lengths must agree on each call, not just in total, so a frame handed out one call early
        // or late fails here.
        ASSERT_EQ((*got)[0].size(), expected.size()) << rate << " Hz, chunk " << feed.chunk << ", call " << call;
        for (std::size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs((*got)[0][i] - expected[i]));
        compared += expected.size();
      }
      // Some calls rightly give nothing: at ratio 1/99 a chunk of 8 often completes no frame. Over
      // the whole feed there must be some, or the worst difference of 0 would prove nothing.
      EXPECT_GT(compared, 0u) << rate;
      EXPECT_LE(worst, 1e-6f) << rate << " Hz, chunk " << feed.chunk;
    }
  }
}

TEST(SincResampler, EachChannelMatchesTheStraightforwardComputation) {
  const double ratio = 16'000.0 / 44'100.0;
  auto ours = WindowedSincResampler::create(ratio, 2.0, SincParameters{}, 1024, 2);
  ASSERT_TRUE(ours);
  // One reference per channel, fed with different noise, so channels swapped or mixed would show,
  // which the negated pair above cannot tell.
  ReferenceConverter left_reference(ratio, 1024), right_reference(ratio, 1024);
  const auto left = noise(3'000, 1), right = noise(3'000, 2);
  for (std::size_t at = 0; at < left.size(); at += 1024) {
    // 3,000 frames split into 1,024, 1,024 and 952, so the last call is a partial one.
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

}  // namespace
