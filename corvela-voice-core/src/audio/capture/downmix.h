// The pure arithmetic of one capture block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvela_voice_core {

/// Averages each frame of `channels` interleaved samples. A last, shorter frame is still
/// divided by the full channel count; zero channels give no samples.
std::vector<float> downmix_to_mono(std::span<const float> block, std::uint16_t channels);

/// Root mean square of the samples; 0 for none.
float rms_level(std::span<const float> mono);

}  // namespace corvela_voice_core
