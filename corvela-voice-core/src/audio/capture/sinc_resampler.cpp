#include "audio/capture/sinc_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvela_voice_core {
namespace {

// Blackman-Harris, four terms, over u in [0, 1].
double blackman_harris(double u) {
  constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
  const double x = 2.0 * std::numbers::pi * u;
  return a0 - a1 * std::cos(x) + a2 * std::cos(2.0 * x) - a3 * std::cos(3.0 * x);
}

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// Eight running sums let the compiler keep the loop in vector registers without reordering
// a single sum (which it may not do for floats on its own).
float dot(const float* a, const float* b, std::size_t n) {
  float sums[8] = {};
  for (std::size_t i = 0; i < n; i += 8) {
    for (std::size_t j = 0; j < 8; ++j) sums[j] += a[i + j] * b[i + j];
  }
  return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}

std::string count_text(std::size_t n) { return std::to_string(n); }

}  // namespace

std::expected<WindowedSincResampler, std::string> WindowedSincResampler::create(double ratio,
                                                                                 double max_relative_ratio,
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

  // Converting down, the pass band must end below the lower rate's Nyquist frequency.
  const double cutoff = sinc_params.f_cutoff * std::min(1.0, ratio);
  const std::size_t taps = r.sinc_len_;
  const double half = static_cast<double>(taps / 2);
  r.table_.resize((r.oversampling_ + 1) * taps);
  for (std::size_t phase = 0; phase <= r.oversampling_; ++phase) {
    const double frac = static_cast<double>(phase) / static_cast<double>(r.oversampling_);
    float* row = &r.table_[phase * taps];
    double sum = 0.0;
    std::vector<double> values(taps);
    for (std::size_t i = 0; i < taps; ++i) {
      // Distance from the output position to input frame i of the window, in input frames.
      const double t = frac + half - 1.0 - static_cast<double>(i);
      const double w = blackman_harris((t + half) / static_cast<double>(taps));
      values[i] = cutoff * sinc(cutoff * t) * w * w;
      sum += values[i];
    }
    // Unity gain at every phase, so silence stays silence and a constant stays constant.
    for (std::size_t i = 0; i < taps; ++i) row[i] = static_cast<float>(values[i] / sum);
  }

  r.buffers_.assign(channels, std::vector<float>(taps, 0.0f));
  r.buffer_start_ = -static_cast<std::int64_t>(taps);
  return r;
}

float WindowedSincResampler::interpolate(const float* window, std::size_t phase, float weight) const {
  const float below = dot(window, &table_[phase * sinc_len_], sinc_len_);
  const float above = dot(window, &table_[(phase + 1) * sinc_len_], sinc_len_);
  return below + (above - below) * weight;
}

std::expected<ChannelFrames, std::string> WindowedSincResampler::run(std::span<const std::span<const float>> input,
                                                                      std::size_t frames) {
  for (std::size_t c = 0; c < channels_; ++c) {
    auto& buffer = buffers_[c];
    if (frames > 0) buffer.insert(buffer.end(), input[c].begin(), input[c].begin() + static_cast<std::ptrdiff_t>(frames));
    buffer.resize(buffer.size() + (chunk_ - frames), 0.0f);
  }
  received_ += static_cast<std::int64_t>(chunk_);

  ChannelFrames out(channels_);
  for (auto& channel : out) channel.reserve(max_output_per_call_);
  const auto taps = static_cast<std::int64_t>(sinc_len_);
  while (true) {
    const double position = static_cast<double>(next_output_) / ratio_;
    const double whole = std::floor(position);
    const auto newest = static_cast<std::int64_t>(whole);  // the last input frame the window needs
    if (newest >= received_) break;
    const double scaled = (position - whole) * static_cast<double>(oversampling_);
    const auto phase = std::min(static_cast<std::size_t>(scaled), oversampling_ - 1);
    const auto weight = static_cast<float>(scaled - static_cast<double>(phase));
    const auto offset = static_cast<std::size_t>(newest - taps + 1 - buffer_start_);
    for (std::size_t c = 0; c < channels_; ++c) out[c].push_back(interpolate(&buffers_[c][offset], phase, weight));
    ++next_output_;
  }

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

std::expected<ChannelFrames, std::string> WindowedSincResampler::process(std::span<const std::span<const float>> input) {
  if (input.size() != channels_)
    return std::unexpected("se esperaban " + count_text(channels_) + " canales y llegaron " + count_text(input.size()));
  for (const auto& channel : input) {
    if (channel.size() != chunk_)
      return std::unexpected("un bloque completo tiene " + count_text(chunk_) + " cuadros y llegaron " +
                             count_text(channel.size()));
  }
  return run(input, chunk_);
}

std::expected<ChannelFrames, std::string> WindowedSincResampler::process_partial(
    std::span<const std::span<const float>> input) {
  if (input.size() != channels_)
    return std::unexpected("se esperaban " + count_text(channels_) + " canales y llegaron " + count_text(input.size()));
  const std::size_t frames = input.front().size();
  for (const auto& channel : input) {
    if (channel.size() != frames) return std::unexpected("los canales traen cantidades distintas de cuadros");
  }
  if (frames > chunk_)
    return std::unexpected("un bloque parcial tiene a lo sumo " + count_text(chunk_) + " cuadros y llegaron " +
                           count_text(frames));
  return run(input, frames);
}

std::expected<ChannelFrames, std::string> WindowedSincResampler::flush() { return run({}, 0); }

}  // namespace corvela_voice_core
