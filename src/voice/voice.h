// Dictation: the voice state and the five commands that drive one recording from the page's
// dictation overlay to its transcript.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "audio/capture/audio_host.h"
#include "audio/capture/capture.h"
#include "engine/whisper_engine.h"
#include "shell/bridge/command_request.h"
#include "shell/core/json.h"

namespace tessaro {

/// Opens the audio layer for one start; the program's is PulseAudio.
using AudioHostFactory = std::function<std::unique_ptr<corvela_voice_core::AudioHost>()>;

/// The voice library's steps of a stop: ending the capture (with its conversion to 16 kHz) and
/// the transcription. The program uses the library's own; tests put faults in their place.
struct DictationSteps {
  std::function<corvela_voice_core::VoiceResult<corvela_voice_core::AudioClip>(corvela_voice_core::Recorder&&)>
      stop_capture =
          [](corvela_voice_core::Recorder&& recorder) { return corvela_voice_core::stop_capture(std::move(recorder)); };
  std::function<corvela_voice_core::VoiceResult<corvela_voice_core::Transcript>(
      const corvela_voice_core::LoadedModel&, const corvela_voice_core::AudioClip&, const std::optional<std::string>&)>
      transcribe = &corvela_voice_core::transcribe;
};

/// The process's dictation state: the recording slot and the model cache, each behind a lock
/// of its own; no path holds both. The level is read through the slot (slot lock first, then
/// the recorder's level lock), the only nesting.
class VoiceState {
 public:
  struct CachedModel {
    corvela_voice_core::LoadedModel model;
    std::string id;  ///< the catalogue id it was loaded for
  };

  VoiceState();
  explicit VoiceState(AudioHostFactory open_audio_host, DictationSteps steps = {});
  VoiceState(const VoiceState&) = delete;
  VoiceState& operator=(const VoiceState&) = delete;

  std::mutex active_capture_lock;
  std::optional<corvela_voice_core::Recorder> active_capture;
  std::mutex model_cache_lock;
  std::optional<CachedModel> model_cache;

  std::unique_ptr<corvela_voice_core::AudioHost> open_audio_host() const { return open_audio_host_(); }
  const DictationSteps& steps() const { return steps_; }

 private:
  AudioHostFactory open_audio_host_;
  DictationSteps steps_;
};

/// The device to record from: `requested` when it holds a character that is not white space,
/// exactly as sent; otherwise the voice product's microphone setting, which may be none.
std::optional<std::string> choose_device_name(const std::optional<std::string>& requested,
                                              const std::optional<std::string>& configured);

/// A 32-bit level as the JSON number of its shortest decimal form (0.05f is sent as 0.05).
double level_as_json_number(float level);

void editor_voice_start(shell::CommandRequest& request);
void editor_voice_level(shell::CommandRequest& request);
void editor_voice_stop(shell::CommandRequest& request);
void editor_voice_cancel(shell::CommandRequest& request);
void editor_voice_status(shell::CommandRequest& request);

}  // namespace tessaro
