// A mono recording with its rate: what capture hands to transcription.
#pragma once

#include <cstdint>
#include <vector>

namespace corvela_voice_core {

/// The rate the speech engine takes, in Hz.
inline constexpr std::uint32_t kWhisperSampleRate = 16'000;

struct AudioClip {
  std::vector<float> samples;  ///< mono
  std::uint32_t sample_rate = 0;
};

}  // namespace corvela_voice_core
