#include "audio/capture/sinc_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <optional>
#include <utility>

namespace corvela_voice_core {
namespace {

// A ratio L/M gets rows of its own fractions when L × taps is at most this many floats; of its
// L rows only L/2 + 1 are kept (half a MiB at most). A ratio that would need more uses the table
// and two inner products per frame.
constexpr std::size_t kMaxRowFloats = std::size_t{1} << 18;
// Rows start on a cache line, so that no wide load of a row straddles two.
constexpr std::align_val_t kRowAlignment{64};

// The rows of the kernel table. Row `phase` holds the kernel at the distances
// t = frac + half - 1 - i (i = 0 .. taps - 1) from the output position, frac = phase ÷
// oversampling, scaled to sum to 1. The kernel is cutoff·sinc(cutoff·t) under a squared
// four-term Blackman-Harris window over u = (t + half) ÷ taps. Both angles are a part that
// depends on the tap alone plus one that depends on the row alone, so the sines and cosines of
// the first are kept and each row needs only those of the second.
class KernelTable {
 public:
  KernelTable(double cutoff, std::size_t taps, std::size_t oversampling)
      : cutoff_(cutoff),
        taps_(taps),
        oversampling_(oversampling),
        t_(taps),
        sinc_sin_(taps),
        sinc_cos_(taps),
        window_sin_(taps),
        window_cos_(taps),
        squared_window_(taps),
        values_(taps) {
    const double half = static_cast<double>(taps) / 2.0;  // exact: the length is a multiple of 8
    for (std::size_t i = 0; i < taps; ++i) {
      t_[i] = half - 1.0 - static_cast<double>(i);  // t of tap i at frac 0
      sinc_sin_[i] = std::sin(std::numbers::pi * cutoff * t_[i]);
      sinc_cos_[i] = std::cos(std::numbers::pi * cutoff * t_[i]);
      window_sin_[i] = std::sin(2.0 * std::numbers::pi * (t_[i] + half) / static_cast<double>(taps));
      window_cos_[i] = std::cos(2.0 * std::numbers::pi * (t_[i] + half) / static_cast<double>(taps));
    }
  }

  void row(std::size_t phase, float* out) {
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    const double frac = static_cast<double>(phase) / static_cast<double>(oversampling_);
    const double sinc_sin = std::sin(std::numbers::pi * cutoff_ * frac);
    const double sinc_cos = std::cos(std::numbers::pi * cutoff_ * frac);
    const double window_sin = std::sin(2.0 * std::numbers::pi * frac / static_cast<double>(taps_));
    const double window_cos = std::cos(2.0 * std::numbers::pi * frac / static_cast<double>(taps_));
    for (std::size_t i = 0; i < taps_; ++i) {
      const double c = window_cos_[i] * window_cos - window_sin_[i] * window_sin;
      const double w = a0 - a1 * c + a2 * (2.0 * c * c - 1.0) - a3 * c * (4.0 * c * c - 3.0);
      // cutoff·sinc(cutoff·t) = sin(π·cutoff·t) ÷ (π·t)
      const double sine = sinc_sin_[i] * sinc_cos + sinc_cos_[i] * sinc_sin;
      squared_window_[i] = w * w;
      values_[i] = sine / (std::numbers::pi * (t_[i] + frac)) * squared_window_[i];
    }
    // t is 0 only at frac 0 or 1, in the middle, where the kernel is cutoff.
    for (const std::size_t i : {taps_ / 2 - 1, taps_ / 2}) {
      if (t_[i] + frac == 0.0) values_[i] = cutoff_ * squared_window_[i];
    }
    // Unity gain at every phase, so silence stays silence and a constant stays constant. (Four
    // sums, taps being a multiple of 8, so that the loops above and below stay vector loops.)
    double sums[4] = {};
    for (std::size_t i = 0; i < taps_; i += 4) {
      for (std::size_t j = 0; j < 4; ++j) sums[j] += values_[i + j];
    }
    const double scale = 1.0 / ((sums[0] + sums[2]) + (sums[1] + sums[3]));
    for (std::size_t i = 0; i < taps_; ++i) out[i] = static_cast<float>(values_[i] * scale);
  }

 private:
  double cutoff_;
  std::size_t taps_, oversampling_;
  // Per tap: t at frac 0, and the sine and cosine of both angles there.
  std::vector<double> t_, sinc_sin_, sinc_cos_, window_sin_, window_cos_;
  std::vector<double> squared_window_, values_;
};

struct Fraction {
  std::uint64_t numerator, denominator;
};

// The fraction L/M with the smallest L up to `max_numerator` that gives `ratio` exactly in double
// precision (16,000 ÷ 44,100 gives 160/441).
std::optional<Fraction> as_small_fraction(double ratio, std::size_t max_numerator) {
  for (std::uint64_t l = 1; l <= max_numerator; ++l) {
    const double m = std::round(static_cast<double>(l) / ratio);
    if (m < 1.0 || m > 4'294'967'296.0) continue;
    if (static_cast<double>(l) / m == ratio) return Fraction{l, static_cast<std::uint64_t>(m)};
  }
  return std::nullopt;
}

// Frame k sits at k ÷ ratio, computed in double as the table path does; its exact place is
// k·M/L. When ratio·M ≤ L exactly, the double quotient is never below the exact place, and it
// is above it by some 1e-16 relatively: far less than the 1 ÷ L from a fraction to the next
// whole frame for any recording shorter than years, so both find the same window and fraction.
// Otherwise a frame at a whole place may come out just below it, in the window before (1/99 does
// at frame 1); such ratios keep the table path.
bool never_short(const Fraction& fraction, double ratio) {
  const double m = static_cast<double>(fraction.denominator), l = static_cast<double>(fraction.numerator);
  const double product = m * ratio;
  const double error = std::fma(m, ratio, -product);  // ratio·M = product + error exactly
  return product < l || (product == l && error <= 0.0);
}

std::string count_text(std::size_t n) { return std::to_string(n); }

// The frames each channel of `input` brings, when it has the converter's channels and they all
// bring as many.
std::expected<std::size_t, std::string> frames_per_channel(std::span<const std::span<const float>> input,
                                                           std::size_t channels) {
  if (input.size() != channels)
    return std::unexpected("se esperaban " + count_text(channels) + " canales y llegaron " + count_text(input.size()));
  const std::size_t frames = input.front().size();
  for (const auto& channel : input) {
    if (channel.size() != frames) return std::unexpected("los canales traen cantidades distintas de cuadros");
  }
  return frames;
}

}  // namespace

void WindowedSincResampler::AlignedFree::operator()(float* p) const { ::operator delete[](p, kRowAlignment); }

std::expected<WindowedSincResampler, std::string> WindowedSincResampler::create(double ratio, double max_relative_ratio,
                                                                                const SincParameters& sinc_params,
                                                                                std::size_t chunk_size,
                                                                                std::size_t channels) {
  if (!std::isfinite(ratio) || ratio <= 0.0) return std::unexpected("la razón de conversión no es un número positivo");
  if (!std::isfinite(max_relative_ratio) || max_relative_ratio < 1.0)
    return std::unexpected("la razón relativa máxima debe ser al menos 1");
  if (sinc_params.sinc_len < 8 || sinc_params.sinc_len % 8 != 0)
    return std::unexpected("el largo del sinc debe ser un múltiplo positivo de 8");
  if (!(sinc_params.f_cutoff > 0.0 && sinc_params.f_cutoff <= 1.0))
    return std::unexpected("el corte debe estar entre 0 y 1");
  if (sinc_params.oversampling_factor == 0) return std::unexpected("el sobremuestreo de la tabla debe ser positivo");
  if (chunk_size == 0) return std::unexpected("el bloque de entrada debe tener al menos un cuadro");
  if (channels == 0) return std::unexpected("hace falta al menos un canal");

  WindowedSincResampler r;
  r.ratio_ = ratio;
  r.chunk_ = chunk_size;
  r.channels_ = channels;
  r.sinc_len_ = sinc_params.sinc_len;
  r.oversampling_ = sinc_params.oversampling_factor;
  r.max_output_per_call_ =
      static_cast<std::size_t>(std::ceil(static_cast<double>(chunk_size) * ratio * max_relative_ratio)) + 2;
  r.dot_ = sinc_dot::best();
  // Converting down, the pass band must end below the lower rate's Nyquist frequency.
  r.cutoff_ = sinc_params.f_cutoff * std::min(1.0, ratio);

  const std::size_t taps = r.sinc_len_;
  KernelTable table(r.cutoff_, taps, r.oversampling_);
  const auto fraction = as_small_fraction(ratio, kMaxRowFloats / taps);
  if (fraction && never_short(*fraction, ratio)) {
    const std::uint64_t l = fraction->numerator, m = fraction->denominator;
    r.phases_ = static_cast<std::size_t>(l);
    r.step_whole_ = m / l;
    r.step_rest_ = m % l;
    // The row of fraction 1 - f is the row of f backwards, as the kernel is even: only the rows
    // of the fractions up to 1/2 are kept.
    const std::size_t kept = r.phases_ / 2 + 1;
    r.rows_.reset(static_cast<float*>(::operator new[](kept * taps * sizeof(float), kRowAlignment)));
    // The fractions r/L in increasing order fall in non-decreasing phases, so the two table rows
    // around them move along the table and each is made once.
    std::vector<float> below(taps), above(taps);
    std::size_t made = SIZE_MAX;  // the phase of `above`; none before the first fraction
    for (std::size_t rest = 0; rest < kept; ++rest) {
      // The same phase and weight as a frame at input position whole + rest ÷ L.
      const double scaled = static_cast<double>(rest) / static_cast<double>(l) * static_cast<double>(r.oversampling_);
      const auto phase = std::min(static_cast<std::size_t>(scaled), r.oversampling_ - 1);
      const auto weight = static_cast<double>(static_cast<float>(scaled - static_cast<double>(phase)));
      if (made == phase) {  // moved by one: the row above becomes the row below
        std::swap(below, above);
        table.row(phase + 1, above.data());
      } else if (made != phase + 1) {
        table.row(phase, below.data());
        table.row(phase + 1, above.data());
      }
      made = phase + 1;
      float* row = &r.rows_[rest * taps];
      for (std::size_t i = 0; i < taps; ++i) {
        const double b = below[i], a = above[i];
        row[i] = static_cast<float>(b + (a - b) * weight);
      }
    }
    // Frame j from a position with fraction 0 lies j·M/L further: whole part and fraction.
    r.whole_of_.resize(r.phases_);
    r.step_rest_of_.resize(r.phases_);
    r.place_.resize(r.phases_);
    for (std::size_t j = 0; j < r.phases_; ++j) {
      r.whole_of_[j] = j * m / l;
      r.step_rest_of_[j] = j * m % l;
      r.place_[j * m % l] = j;
    }
    r.work_.resize(kept);
  } else {
    const std::size_t table_rows = r.oversampling_ + 1;
    r.rows_.reset(static_cast<float*>(::operator new[](table_rows * taps * sizeof(float), kRowAlignment)));
    for (std::size_t phase = 0; phase < table_rows; ++phase) table.row(phase, &r.rows_[phase * taps]);
  }

  r.buffers_.assign(channels, std::vector<float>(taps, 0.0f));
  r.buffer_start_ = -static_cast<std::int64_t>(taps);
  return r;
}

void WindowedSincResampler::interpolated_frame(double position, std::int64_t newest, ChannelFrames& out) {
  const std::size_t taps = sinc_len_;
  const double scaled = (position - static_cast<double>(newest)) * static_cast<double>(oversampling_);
  const auto phase = std::min(static_cast<std::size_t>(scaled), oversampling_ - 1);
  const auto weight = static_cast<float>(scaled - static_cast<double>(phase));
  const float* below = &rows_[phase * taps];
  const auto offset = static_cast<std::size_t>(newest - static_cast<std::int64_t>(taps) + 1 - buffer_start_);
  for (std::size_t c = 0; c < channels_; ++c) {
    float low = 0.0f, high = 0.0f;
    dot_.dot_pair(&buffers_[c][offset], below, below + taps, taps, &low, &high);
    out[c].push_back(low + (high - low) * weight);
  }
}

void WindowedSincResampler::table_frames(ChannelFrames& out) {
  while (true) {
    // The last input frame the window needs is the whole part of the position.
    const double position = static_cast<double>(next_output_) / ratio_;
    const auto newest = static_cast<std::int64_t>(std::floor(position));
    if (newest >= received_) break;
    interpolated_frame(position, newest, out);
    ++next_output_;
  }
}

void WindowedSincResampler::row_frames(ChannelFrames& out) {
  const auto received = static_cast<std::uint64_t>(received_);
  if (next_whole_ >= received) return;
  const std::uint64_t l = phases_, m = step_whole_ * l + step_rest_;
  // Frames up to the first whose window needs frame `received`: the least k with k·M ≥ received·L.
  const std::uint64_t end = (received * l + m - 1) / m;
  const auto count = static_cast<std::size_t>(end - next_output_);
  for (auto& channel : out) channel.resize(count);
  const std::size_t taps = sinc_len_;
  // Every L-th frame has the same fraction, and its window lies M frames further on.
  const std::size_t fractions = phases_, per_fraction = count / fractions, longer = count % fractions;
  const auto start = buffer_start_ + static_cast<std::int64_t>(taps) - 1;
  const std::uint64_t first_whole = next_whole_, first_rest = next_rest_;
  // Locals throughout: the stores into the work list could otherwise alias every member.
  const std::size_t* place = place_.data();
  const std::uint64_t* whole_of = whole_of_.data();
  const std::uint64_t* rest_of = step_rest_of_.data();
  const float* rows = rows_.get();
  sinc_dot::RowWork* work = work_.data();
  // The first frame of fraction `rest` in this call: the j-th, where the frames from fraction 0
  // put it at j - (place of the call's first fraction); the cycle repeats every L frames.
  const std::size_t first_place = place[first_rest];
  const auto frames_of = [&](const float* buffer, float* destination, std::size_t rest) {
    const std::size_t from_zero = place[rest];
    const std::size_t j = from_zero >= first_place ? from_zero - first_place : from_zero + fractions - first_place;
    if (j >= count) return sinc_dot::FrameRun{};
    // Frame j's position: the call's first position plus j·M/L, its whole part and fraction.
    const std::uint64_t whole = first_whole + whole_of[j] + (first_rest + rest_of[j] >= l ? 1 : 0);
    const auto offset = static_cast<std::size_t>(static_cast<std::int64_t>(whole) - start);
    return sinc_dot::FrameRun{buffer + offset, per_fraction + (j < longer ? 1 : 0), destination + j};
  };
  // Each kept row serves its own fraction's frames and, read backwards, those of its mirror.
  const std::size_t kept = fractions / 2 + 1;
  for (std::size_t c = 0; c < channels_; ++c) {
    const float* buffer = buffers_[c].data();
    float* destination = out[c].data();
    for (std::size_t rest = 0; rest < kept; ++rest) {
      const std::size_t mirror = fractions - rest;
      work[rest] = {rows + rest * taps, frames_of(buffer, destination, rest),
                    rest != 0 && mirror != rest ? frames_of(buffer, destination, mirror) : sinc_dot::FrameRun{}};
    }
    dot_.shared_rows(work, kept, m, fractions, taps);
  }
  next_output_ = end;
  next_whole_ = end * m / l;
  next_rest_ = end * m % l;
}

std::expected<ChannelFrames, std::string> WindowedSincResampler::run(std::span<const std::span<const float>> input,
                                                                     std::size_t frames, std::size_t chunks) {
  const std::size_t padded = chunks * chunk_;
  for (std::size_t c = 0; c < channels_; ++c) {
    auto& buffer = buffers_[c];
    if (frames > 0)
      buffer.insert(buffer.end(), input[c].begin(), input[c].begin() + static_cast<std::ptrdiff_t>(frames));
    buffer.resize(buffer.size() + (padded - frames), 0.0f);
  }
  received_ += static_cast<std::int64_t>(padded);

  ChannelFrames out(channels_);
  for (auto& channel : out) channel.reserve(chunks * max_output_per_call_);
  if (phases_ == 0) table_frames(out);
  else row_frames(out);

  const auto taps = static_cast<std::int64_t>(sinc_len_);
  // Keep only the frames that later outputs still reach.
  const auto oldest_needed =
      static_cast<std::int64_t>(std::floor(static_cast<double>(next_output_) / ratio_)) - taps + 1;
  if (oldest_needed > buffer_start_) {
    const auto drop = static_cast<std::ptrdiff_t>(oldest_needed - buffer_start_);
    for (auto& buffer : buffers_) buffer.erase(buffer.begin(), buffer.begin() + drop);
    buffer_start_ = oldest_needed;
  }
  return out;
}

std::expected<ChannelFrames, std::string> WindowedSincResampler::process(
    std::span<const std::span<const float>> input) {
  if (input.size() != channels_)
    return std::unexpected("se esperaban " + count_text(channels_) + " canales y llegaron " + count_text(input.size()));
  for (const auto& channel : input) {
    if (channel.size() != chunk_)
      return std::unexpected("un bloque completo tiene " + count_text(chunk_) + " cuadros y llegaron " +
                             count_text(channel.size()));
  }
  return run(input, chunk_, 1);
}

std::expected<ChannelFrames, std::string> WindowedSincResampler::process_chunks(
    std::span<const std::span<const float>> input) {
  const auto counted = frames_per_channel(input, channels_);
  if (!counted) return std::unexpected(counted.error());
  const std::size_t frames = *counted;
  if (frames == 0 || frames % chunk_ != 0)
    return std::unexpected("varios bloques completos son un múltiplo de " + count_text(chunk_) +
                           " cuadros y llegaron " + count_text(frames));
  return run(input, frames, frames / chunk_);
}

std::expected<ChannelFrames, std::string> WindowedSincResampler::process_partial(
    std::span<const std::span<const float>> input) {
  const auto counted = frames_per_channel(input, channels_);
  if (!counted) return std::unexpected(counted.error());
  const std::size_t frames = *counted;
  if (frames > chunk_)
    return std::unexpected("un bloque parcial tiene a lo sumo " + count_text(chunk_) + " cuadros y llegaron " +
                           count_text(frames));
  return run(input, frames, 1);
}

std::expected<ChannelFrames, std::string> WindowedSincResampler::flush() { return run({}, 0, 1); }

}  // namespace corvela_voice_core
