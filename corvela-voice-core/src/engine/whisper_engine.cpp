/*
 * Turns a checked model file into a shared whisper context and runs audio clips through it.
 * load_model() opens the file, has it checked and only then lets the library read it. transcribe()
 * makes a new state for each call, runs the samples through it and joins the segment texts. A
 * failure can reach this code as an exception, a null pointer or a nonzero status; each of these
 * becomes a VoiceCoreError of kind Model or Transcription.
 */
#include "engine/whisper_engine.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <whisper.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "engine/library_log.h"
#include "engine/model_file_check.h"
#include "text/unicode_text.h"

namespace corvela_voice_core {
namespace {

constexpr const char* kNoDetail = "la biblioteca no dio detalles";

// The voice library is shared with the sibling voice product and uses nothing of the editor's
// shell, so it keeps this one small descriptor owner of its own.
class FileHandle {
 public:
  // Takes over the descriptor. A negative one, from a failed open, may be held too and is not
  // closed.
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after its number had been given
  // to another file.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Frees the state on every way out of transcribe(), early error returns included. It may hold
// null, so the result can be wrapped first and tested afterwards.
class StateHandle {
 public:
  explicit StateHandle(whisper_state* state) : state_(state) {}
  ~StateHandle() {
    if (state_) whisper_free_state(state_);
  }
  StateHandle(const StateHandle&) = delete;
  StateHandle& operator=(const StateHandle&) = delete;
  whisper_state* get() const { return state_; }

 private:
  whisper_state* state_;
};

std::unexpected<VoiceCoreError> model_error(const std::string& detail) {
  return voice_error(VoiceCoreErrorKind::Model, "no se pudo cargar el modelo: " + detail);
}

// Unlike model_error() it adds no prefix, since creating the state and running the clip are worded
// differently.
std::unexpected<VoiceCoreError> transcription_error(std::string message) {
  return voice_error(VoiceCoreErrorKind::Transcription, std::move(message));
}

}  // namespace

// Counts the affinity mask and not the installed processors, so a process confined to 2 of 12 gets
// 2 threads, while an unconfined one there gets 8.
int transcription_threads() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return 4;
  const int count = CPU_COUNT(&allowed);
  if (count <= 0) return 4;
  return std::min(count, 8);
}

VoiceResult<LoadedModel> load_model(const std::string& path, std::string_view name) {
  if (!is_valid_utf8(path)) return voice_error(VoiceCoreErrorKind::Model, "ruta de modelo inválida");
  // A NUL is valid UTF-8 and passes the test above, but c_str() would end there and open() would
  // see a shorter path.
  if (path.find('\0') != std::string::npos) return model_error("la ruta contiene un byte nulo");

  // The handle has to stay open until the library has finished loading, because the path built
  // below refers to this descriptor.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return model_error("no se pudo abrir «" + path + "»: " + std::strerror(errno));
  if (auto checked = check_model_file(file.get()); !checked) return model_error(checked.error());

  // clang-format off: one aligned assignment a line, as whisper.cpp sets its parameters
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu              = false;
  params.flash_attn           = false;
  params.dtw_token_timestamps = false;
  // clang-format on

  // The library reads the very file that was checked, through its descriptor, even if the
  // path is replaced meanwhile.
  const std::string checked_path = "/proc/self/fd/" + std::to_string(file.get());
  // Declared before the library call so that it is in place when the load fails.
  LibraryErrorCapture errors;
  whisper_context* context = nullptr;
  // The library is C++ behind a C interface and lets some of its exceptions through.
  try {
    // Loads the model without a state; transcribe() makes its own, so copies of a LoadedModel
    // share the context but not the working data of a run.
    context = whisper_init_from_file_with_params_no_state(checked_path.c_str(), params);
  } catch (const std::exception& e) {
    return model_error(e.what());
  }
  if (!context) return model_error(errors.text_or(kNoDetail));
  return LoadedModel{std::string(name), std::shared_ptr<whisper_context>(context, &whisper_free)};
}

VoiceResult<Transcript> transcribe(const LoadedModel& model, const AudioClip& clip,
                                   const std::optional<std::string>& language) {
  if (clip.sample_rate != kWhisperSampleRate)
    return transcription_error("whisper requiere 16 kHz, llegó " + std::to_string(clip.sample_rate) + " Hz");

  // The clock starts before the state is created, so elapsed_ms includes that setup as well as the
  // run.
  const auto started = std::chrono::steady_clock::now();
  LibraryErrorCapture errors;
  whisper_state* fresh = nullptr;
  try {
    fresh = whisper_init_state(model.context.get());
  } catch (const std::exception& e) {
    return transcription_error(std::string("no se pudo crear el estado: ") + e.what());
  }
  StateHandle state(fresh);
  if (!state.get()) return transcription_error("no se pudo crear el estado: " + errors.text_or(kNoDetail));

  // clang-format off: one aligned assignment a line, as whisper.cpp sets its parameters
  whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.greedy.best_of   = 1;
  // The pointer borrows from the caller's string, which outlives the run. Null makes the library
  // detect the language.
  params.language         = language ? language->c_str() : nullptr;
  params.translate        = false;
  // No earlier text is used as a prompt, so a clip's result does not lean on a previous one.
  params.no_context       = true;
  params.print_special    = false;
  params.print_progress   = false;
  params.print_realtime   = false;
  params.print_timestamps = false;
  params.suppress_blank   = true;
  params.n_threads        = transcription_threads();
  // clang-format on

  if (clip.samples.empty()) return transcription_error("falló la transcripción: no hay muestras");
  // The library takes the sample count as an int. The limit of 2147483647 samples is about 37
  // hours at 16 kHz.
  if (clip.samples.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return transcription_error("falló la transcripción: el audio es demasiado largo");
  int status = 0;
  try {
    status = whisper_full_with_state(model.context.get(), state.get(), params, clip.samples.data(),
                                     static_cast<int>(clip.samples.size()));
  } catch (const std::exception& e) {
    return transcription_error(std::string("falló la transcripción: ") + e.what());
  }
  if (status != 0)
    return transcription_error("falló la transcripción: " +
                               errors.text_or("la biblioteca respondió " + std::to_string(status)));

  const int segments = whisper_full_n_segments_from_state(state.get());
  std::vector<std::string_view> texts;
  // A negative count turned into size_t would be enormous and make reserve() throw, hence the
  // floor of 0.
  texts.reserve(static_cast<std::size_t>(std::max(segments, 0)));
  for (int i = 0; i < segments; ++i) {
    // The library does not bound its segment index; the state's own counts do.
    if (whisper_full_n_tokens_from_state(state.get(), i) < 0)
      return transcription_error("segmento " + std::to_string(i) + " inexistente");
    const char* text = whisper_full_get_segment_text_from_state(state.get(), i);
    if (!text) return transcription_error("segmento " + std::to_string(i) + " ilegible: " + errors.text_or(kNoDetail));
    // Only a view is kept. The characters belong to the state, so the texts must be joined before
    // StateHandle frees it, as the return statement does.
    texts.emplace_back(text);
  }

  const auto elapsed = std::chrono::steady_clock::now() - started;
  // The audio length comes from the sample count: 48000 samples give 3.0 seconds.
  return Transcript{
      .text = join_segment_texts(texts),
      .engine = "whisper-local/" + model.name,
      .elapsed_ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()),
      .audio_seconds = static_cast<float>(clip.samples.size()) / static_cast<float>(kWhisperSampleRate),
  };
}

}  // namespace corvela_voice_core
