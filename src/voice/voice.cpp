/*
 * Takes one dictation from the microphone to its text. A start puts a recorder into the slot of
 * the shared VoiceState, the level is read from it there, and a cancel or a stop empties it. The
 * stop then ends the capture, looks up the model, loads it unless it is cached, and transcribes.
 * Only the stop runs as a task with blocking work; the other commands answer directly. The slot's
 * lock is released before the cache's is taken, so a new recording can start while the last one is
 * still being transcribed.
 */
#include "src/voice/voice.h"

#include <charconv>
#include <utility>

#include "audio/capture/pulse_host.h"
#include "shell/core/app_handle.h"
#include "shell/core/state_registry.h"
#include "src/commands/arguments.h"
#include "src/commands/tasks.h"
#include "src/voice/voice_model.h"
#include "text/unicode_text.h"

namespace tessaro {

namespace core = corvela_voice_core;

namespace {

constexpr std::string_view kDictationRunning = "Ya hay un dictado en curso.";
constexpr std::string_view kMicrophoneFailed =
    "No se pudo usar el micrófono. Revisá el permiso de Corvela Tessaro en Privacidad y seguridad.";
constexpr std::string_view kNoDictation = "No hay un dictado en curso.";
constexpr std::string_view kAudioFailed = "No se pudo procesar el audio del micrófono.";
constexpr std::string_view kModelFailed = "No se pudo abrir el modelo local de Corvela Voice.";
constexpr std::string_view kRecognitionFailed = "No se pudo reconocer el dictado.";
// For a stop that finds no VoiceState; also the text handed to run_blocking_or beside the work.
constexpr std::string_view kDictationAborted = "Falló el dictado local.";

// A recording shorter than this many seconds answers the empty text.
constexpr float kShortestDictationSeconds = 0.4f;

std::unexpected<std::string> refusal(std::string_view sentence) { return std::unexpected(std::string(sentence)); }

// May be null, so callers test it first. The shared pointer keeps the state alive for as long as a
// caller holds it.
std::shared_ptr<VoiceState> voice_state_of(const shell::CommandRequest& request) {
  return request.app->state().get<VoiceState>();
}

// The loaded model for the choice: the cached one when it was loaded for the same id, else a
// fresh load, which replaces the cache only when it succeeds.
std::expected<const core::LoadedModel*, std::string> model_for(VoiceState& state, const VoiceModelChoice& choice) {
  // The caller must hold model_cache_lock and keep it while using the returned pointer, which
  // points into the cache and would dangle once another model replaced this one. The id alone
  // decides; the path is not compared.
  if (state.model_cache && state.model_cache->id == choice.id) return &state.model_cache->model;
  // The new model is loaded before the old one is dropped, so both are in memory for a moment, and
  // a failed load leaves the old one usable.
  auto loaded = core::load_model(choice.path, choice.id);
  if (!loaded) return refusal(kModelFailed);
  state.model_cache = VoiceState::CachedModel{std::move(*loaded), choice.id};
  return &state.model_cache->model;
}

// The bodies of the commands, apart from the bridge.
std::expected<void, std::string> start_dictation(VoiceState& state, const std::optional<std::string>& device_name) {
  // The lookup only makes sure that a model exists before anything is recorded.
  auto choice = locate_voice_model();
  if (!choice) return std::unexpected(std::move(choice.error()));

  // Held from the check to the emplace, so two starts cannot both find the slot empty. Level and
  // cancel requests wait meanwhile.
  std::lock_guard slot(state.active_capture_lock);
  if (state.active_capture) return refusal(kDictationRunning);
  auto host = state.open_audio_host();
  auto recorder = core::start_capture(*host, choose_device_name(device_name, choice->mic_device), false);
  // The slot is still empty here, so a later start can try again.
  if (!recorder) return refusal(kMicrophoneFailed);
  state.active_capture.emplace(std::move(*recorder));
  return {};
}

float dictation_level(VoiceState& state) {
  std::lock_guard slot(state.active_capture_lock);
  // No recording counts as silence, not as an error, so a level request arriving just after a stop
  // or cancel still gets a number.
  if (!state.active_capture) return 0.0f;
  return core::input_level(*state.active_capture);
}

// Discards the recording without a transcript; with an empty slot it does nothing. The cached
// model stays loaded.
void cancel_dictation(VoiceState& state) {
  std::lock_guard slot(state.active_capture_lock);
  // Dropped inside the lock: the stream is gone, and its thread ended, before a new start.
  state.active_capture.reset();
}

// Tells only whether a model can be located. Nothing is loaded, so a stop can still fail with
// kModelFailed after a ready status.
shell::OrderedJson voice_status() {
  auto choice = locate_voice_model();
  if (!choice) return shell::OrderedJson{{"ready", false}, {"modelName", nullptr}};
  return shell::OrderedJson{{"ready", true}, {"modelName", choice->label}};
}

std::expected<std::string, std::string> stop_and_transcribe(VoiceState& state) {
  std::optional<core::Recorder> recorder;
  {
    std::lock_guard slot(state.active_capture_lock);
    // The exchange matters: moving from an optional leaves it engaged, so a plain move would make
    // the slot look occupied and the next start would be refused. Of two stops at once, the second
    // finds nothing and answers kNoDictation.
    recorder = std::exchange(state.active_capture, std::nullopt);
  }
  if (!recorder) return refusal(kNoDictation);

  // From here the recording belongs to this call alone: a cancel no longer reaches it, and a
  // failure below loses it.
  auto clip = state.steps().stop_capture(std::move(*recorder));
  if (!clip) return refusal(kAudioFailed);
  // The zero test comes first to keep the division valid. At 16000 samples a second, 6000 samples
  // last 0.375 s and give the empty text, a success; 6400 last 0.4 s and go on.
  if (clip->sample_rate == 0 ||
      static_cast<float>(clip->samples.size()) / static_cast<float>(clip->sample_rate) < kShortestDictationSeconds)
    return std::string();

  // Read anew: a choice changed since the start is followed.
  auto choice = locate_voice_model();
  if (!choice) return std::unexpected(std::move(choice.error()));

  // Held through the transcription because `model` points into the cache. A second stop waits
  // here, so transcriptions run one at a time.
  std::lock_guard cache(state.model_cache_lock);
  auto model = model_for(state, *choice);
  if (!model) return std::unexpected(std::move(model.error()));
  auto transcript = state.steps().transcribe(**model, *clip, choice->language);
  if (!transcript) return refusal(kRecognitionFailed);
  // A transcript of nothing but white space becomes the empty text, the same answer as a recording
  // that is too short.
  return std::string(core::trim_unicode_whitespace(transcript->text));
}

}  // namespace

// The factory runs at each start, so building the state opens no audio host.
VoiceState::VoiceState() : VoiceState([] { return std::make_unique<core::PulseHost>(); }) {}

VoiceState::VoiceState(AudioHostFactory open_audio_host, DictationSteps steps)
    : open_audio_host_(std::move(open_audio_host)), steps_(std::move(steps)) {}

std::optional<std::string> choose_device_name(const std::optional<std::string>& requested,
                                              const std::optional<std::string>& configured) {
  if (requested && core::has_non_whitespace(*requested)) return requested;
  return configured;
}

double level_as_json_number(float level) {
  char text[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float.
  // Widened directly, 0.05f would become about 0.0500000007; through the text "0.05" it becomes
  // the double nearest 0.05.
  const auto written = std::to_chars(text, text + sizeof(text), level);
  // The plain widening stays as the result if the text cannot be parsed, since from_chars then
  // leaves `value` untouched.
  double value = level;
  std::from_chars(text, written.ptr, value);
  return value;
}

void editor_voice_start(shell::CommandRequest& request) {
  auto device_name = read_optional_text(request.args, request.name, "deviceName");
  if (!device_name) return request.reply.send(shell::CommandReply::error(device_name.error()));
  auto state = voice_state_of(request);
  if (!state) return request.reply.send(shell::CommandReply::error(std::string(kMicrophoneFailed)));
  request.reply.send(reply_of(start_dictation(*state, *device_name)));
}

void editor_voice_level(shell::CommandRequest& request) {
  auto state = voice_state_of(request);
  const float level = state ? dictation_level(*state) : 0.0f;
  request.reply.send(shell::CommandReply::success(level_as_json_number(level)));
}

void editor_voice_cancel(shell::CommandRequest& request) {
  if (auto state = voice_state_of(request)) cancel_dictation(*state);
  request.reply.send(shell::CommandReply::success(nullptr));
}

// Needs no VoiceState, as the answer comes from the model lookup alone.
void editor_voice_status(shell::CommandRequest& request) {
  request.reply.send(shell::CommandReply::in_order(voice_status()));
}

void editor_voice_stop(shell::CommandRequest& request) {
  start_task(std::move(request), [](shell::CommandRequest& task) {
    auto state = voice_state_of(task);
    if (!state) return task.reply.send(shell::CommandReply::error(std::string(kDictationAborted)));
    // The body copies the shared pointer, so the state lives until the transcription ends.
    auto answer = run_blocking_or(task.app->runtime(), std::string(kDictationAborted),
                                  [state] { return stop_and_transcribe(*state); });
    task.reply.send(reply_of(answer));
  });
}

}  // namespace tessaro
