// The local speech engine over whisper.cpp, on the CPU.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_clip.h"
#include "text/unicode_text.h"
#include "voice_core_error.h"

struct whisper_context;

namespace corvela_voice_core {

/// A model in memory. Copies share the context, which is freed with the last of them.
struct LoadedModel {
  std::string name;
  std::shared_ptr<whisper_context> context;
};

struct Transcript {
  std::string text;             ///< the segment texts joined, trimmed
  std::string engine;           ///< "whisper-local/" and the model's name
  std::uint64_t elapsed_ms = 0; ///< wall-clock time of the transcription
  float audio_seconds = 0.0f;
};

/// Loads a ggml Whisper model. `name` is kept with it (callers pass the catalogue id).
VoiceResult<LoadedModel> load_model(const std::string& path, std::string_view name);

/// Transcribes a 16 kHz clip greedily; no language means automatic detection.
VoiceResult<Transcript> transcribe(const LoadedModel& model, const AudioClip& clip,
                                   const std::optional<std::string>& language);

/// The processors this process may run on, at most 8; 4 when that cannot be read.
int transcription_threads();

/// Segment texts joined with nothing between them, each one's ill-formed UTF-8 replaced by
/// U+FFFD, and white space trimmed at both ends of the whole.
template <class Texts>
std::string join_segment_texts(const Texts& segments) {
  std::string joined;
  for (const auto& segment : segments) append_utf8_lossy(joined, segment);
  return std::string(trim_unicode_whitespace(joined));
}

}  // namespace corvela_voice_core
