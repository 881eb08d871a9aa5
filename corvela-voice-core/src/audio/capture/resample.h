// Conversion of a mono recording to the speech engine's 16 kHz.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/audio_clip.h"
#include "audio/capture/sinc_resampler.h"
#include "voice_core_error.h"

namespace corvela_voice_core {

/// Full chunks go to the converter up to this many at a time: the same output as one by one, in
/// fewer calls, each of which reads the kernel's rows once for all its frames.
inline constexpr std::size_t kChunksPerCall = 4;

/// An empty recording gives an empty clip and one at 16 kHz a copy; anything else goes through
/// the windowed-sinc converter with the dictation's settings, start-up delay and tail included.
VoiceResult<AudioClip> resample_to_16k(std::span<const float> samples, std::uint32_t sample_rate);

/// Feeds a mono recording through a fixed-input converter: full chunks, kChunksPerCall at a time
/// or as many as are left, while a whole chunk remains, then the rest as one partial chunk (when
/// there is a rest), then the flush; channel 0 of every answer is appended. Any converter with
/// chunk_size(), process_chunks, process_partial and flush as WindowedSincResampler has them will
/// do.
template <class Converter>
VoiceResult<std::vector<float>> feed_in_chunks(Converter& converter, std::span<const float> samples,
                                               std::size_t reserve) {
  std::vector<float> out;
  out.reserve(reserve);
  const auto append = [&out](const ChannelFrames& frames) {
    if (!frames.empty()) out.insert(out.end(), frames.front().begin(), frames.front().end());
  };
  const std::size_t chunk = converter.chunk_size();
  std::size_t at = 0;
  while (samples.size() - at >= chunk) {
    const std::size_t take = std::min((samples.size() - at) / chunk, kChunksPerCall) * chunk;
    const std::span<const float> channel[1] = {samples.subspan(at, take)};
    auto frames = converter.process_chunks(channel);
    if (!frames) return voice_error(VoiceCoreErrorKind::Audio, "resampleo: " + frames.error());
    append(*frames);
    at += take;
  }
  if (at < samples.size()) {
    const std::span<const float> channel[1] = {samples.subspan(at)};
    auto frames = converter.process_partial(channel);
    if (!frames) return voice_error(VoiceCoreErrorKind::Audio, "resampleo final: " + frames.error());
    append(*frames);
  }
  auto tail = converter.flush();
  if (!tail) return voice_error(VoiceCoreErrorKind::Audio, "resampleo (cola): " + tail.error());
  append(*tail);
  return out;
}

}  // namespace corvela_voice_core
