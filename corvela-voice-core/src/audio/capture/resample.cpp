/*
 * Returns early for the two inputs that need no filtering, then builds a new one-channel converter
 * per call and runs it through feed_in_chunks, so no filter state passes between recordings.
 */
#include "audio/capture/resample.h"

#include <cmath>

namespace corvela_voice_core {
namespace {

// The converter settings of every recording.
constexpr SincParameters kDictationSinc{.sinc_len = 256, .f_cutoff = 0.95, .oversampling_factor = 256};
constexpr double kDictationMaxRelativeRatio = 2.0;
constexpr std::size_t kDictationChunk = 1024;

}  // namespace

VoiceResult<AudioClip> resample_to_16k(std::span<const float> samples, std::uint32_t sample_rate) {
  if (samples.empty()) return AudioClip{{}, kWhisperSampleRate};
  if (sample_rate == kWhisperSampleRate) return AudioClip{{samples.begin(), samples.end()}, kWhisperSampleRate};

  // Output rate over input rate: 48 kHz gives 1/3.
  const double ratio = static_cast<double>(kWhisperSampleRate) / static_cast<double>(sample_rate);
  auto converter = WindowedSincResampler::create(ratio, kDictationMaxRelativeRatio, kDictationSinc, kDictationChunk, 1);
  if (!converter) return voice_error(VoiceCoreErrorKind::Audio, "no se pudo crear el resampler: " + converter.error());

  // Only sizes the reservation: 44,100 samples at 44.1 kHz give 16,000, plus one chunk of slack. A
  // longer result still fits, at the cost of a reallocation.
  const auto expected = static_cast<std::size_t>(
      std::floor(static_cast<double>(samples.size()) * kWhisperSampleRate / static_cast<double>(sample_rate)));
  auto out = feed_in_chunks(*converter, samples, expected + kDictationChunk);
  if (!out) return std::unexpected(out.error());
  return AudioClip{std::move(*out), kWhisperSampleRate};
}

}  // namespace corvela_voice_core
