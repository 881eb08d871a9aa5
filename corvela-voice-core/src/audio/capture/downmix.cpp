/*
 * Reduces interleaved samples to one averaged channel and measures their loudness, keeping no
 * state between blocks.
 */
#include "audio/capture/downmix.h"

#include <cmath>

namespace corvela_voice_core {

std::vector<float> downmix_to_mono(std::span<const float> block, std::uint16_t channels) {
  std::vector<float> mono;
  if (channels == 0) return mono;
  // Rounds up to count a short last frame: 5 samples in 2 channels make 3 frames.
  mono.reserve((block.size() + channels - 1) / channels);
  for (std::size_t at = 0; at < block.size(); at += channels) {
    float sum = 0.0f;
    for (std::size_t c = 0; c < channels && at + c < block.size(); ++c) sum += block[at + c];
    mono.push_back(sum / static_cast<float>(channels));
  }
  return mono;
}

float rms_level(std::span<const float> mono) {
  float squares = 0.0f;
  for (float s : mono) squares += s * s;
  // A divisor of 1 keeps an empty block from computing 0/0.
  const float count = mono.empty() ? 1.0f : static_cast<float>(mono.size());
  return std::sqrt(squares / count);
}

}  // namespace corvela_voice_core
