// How the voice library reports a failure: a kind and a fixed Spanish text, at times followed by
// the lower layer's own text. Callers that show something to the user use sentences of their own.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace corvela_voice_core {

enum class VoiceCoreErrorKind {
  Audio,          ///< capture and resampling
  Transcription,  ///< running the speech engine over a clip
  Model,          ///< loading a model file
};

struct VoiceCoreError {
  VoiceCoreErrorKind kind;
  std::string message;
};

template <class T>
using VoiceResult = std::expected<T, VoiceCoreError>;

inline std::unexpected<VoiceCoreError> voice_error(VoiceCoreErrorKind kind, std::string message) {
  return std::unexpected(VoiceCoreError{kind, std::move(message)});
}

}  // namespace corvela_voice_core
