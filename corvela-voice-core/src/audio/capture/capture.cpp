/*
 * Runs one recording from the choice of device to the 16 kHz clip. start_capture builds a stream
 * whose callback shares a CaptureShared with the returned Recorder. On the capture thread
 * on_input_data writes the level and the samples there, under separate locks, while input_level
 * reads the level from the caller's side. stop_capture clears the active flag, ends the stream and
 * only then takes the samples and resamples them.
 */
#include "audio/capture/capture.h"

#include <new>
#include <utility>

#include "audio/capture/downmix.h"
#include "audio/capture/pulse_host.h"
#include "audio/capture/resample.h"

namespace corvela_voice_core {
namespace {

constexpr std::size_t kReservedSeconds = 30;
constexpr std::size_t kCapSeconds = 330;
constexpr std::string_view kCaptureDiagnosticTarget = "corvela_voice_core::audio::capture";

// The first exact match wins when names repeat; a device whose name could not be read cannot
// match.
std::optional<InputDevice> device_named(AudioHost& host, const std::string& name) {
  auto devices = host.input_devices();
  if (!devices) return std::nullopt;  // an unreadable list is the same as no match
  for (auto& device : *devices) {
    if (device.name && *device.name == name) return std::move(device);
  }
  return std::nullopt;
}

// The error callback: one diagnostic event; the capture goes on.
void on_stream_error(const DiagnosticSink& sink, std::string_view error) {
  if (!sink) return;
  sink(DiagnosticEvent{kCaptureDiagnosticTarget, "error de stream de audio: " + std::string(error)});
}

}  // namespace

CaptureShared::CaptureShared(std::uint32_t sample_rate) {
  // At 48,000 Hz this holds 1,440,000 samples, so appends during the first 30 s need no
  // reallocation on the capture thread.
  samples.reserve(static_cast<std::size_t>(sample_rate) * kReservedSeconds);
}

void on_input_data(const CaptureCallback& state, std::span<const float> block) {
  if (!state.shared->active.load()) return;
  // Growing the recording past its reservation may fail for lack of memory; an exception must
  // not leave the audio layer's thread, so the block is dropped instead.
  try {
    const std::vector<float> mono = downmix_to_mono(block, state.channels);
    const float level = rms_level(mono);
    {
      // The level has its own lock, so a reader polling it does not wait while a long recording is
      // being reallocated.
      std::lock_guard lock(state.shared->level_lock);
      state.shared->level = level;
    }
    if (state.level_only) return;
    std::lock_guard lock(state.shared->samples_lock);
    // Tested before the append, so the last block may pass the cap; nothing follows it.
    if (state.shared->samples.size() < state.max_samples)
      state.shared->samples.insert(state.shared->samples.end(), mono.begin(), mono.end());
  } catch (const std::bad_alloc&) {
  }
}

Recorder::Recorder(std::unique_ptr<InputStream> stream, std::shared_ptr<CaptureShared> shared,
                   std::uint32_t sample_rate, std::uint16_t channels)
    : shared_(std::move(shared)), stream_(std::move(stream)), sample_rate_(sample_rate), channels_(channels) {}

// The stream ends while shared_ is still held. A moved-from Recorder has no stream, and the reset
// does nothing.
Recorder::~Recorder() { stream_.reset(); }

VoiceResult<Recorder> start_capture(AudioHost& host, const std::optional<std::string>& device_name, bool level_only,
                                    DiagnosticSink diagnostics) {
  std::optional<InputDevice> device;
  if (device_name) device = device_named(host, *device_name);
  // A requested name that is not found also ends up here, so it falls back to the default device
  // instead of failing.
  if (!device) device = host.default_input_device();
  if (!device) return voice_error(VoiceCoreErrorKind::Audio, "no hay micrófono disponible");

  auto config = host.default_input_config(*device);
  if (!config) return voice_error(VoiceCoreErrorKind::Audio, "configuración de micrófono: " + config.error());

  auto shared = std::make_shared<CaptureShared>(config->sample_rate);
  // At 48,000 Hz the cap comes to 15,840,000 mono samples.
  CaptureCallback callback{shared, config->channels, static_cast<std::size_t>(config->sample_rate) * kCapSeconds,
                           level_only};
  auto stream = host.build_input_stream(
      *device, *config, [callback](std::span<const float> block) { on_input_data(callback, block); },
      [sink = std::move(diagnostics)](std::string_view error) { on_stream_error(sink, error); });
  if (!stream) return voice_error(VoiceCoreErrorKind::Audio, "no se pudo abrir el micrófono: " + stream.error());

  if (auto played = (*stream)->play(); !played) {
    stream->reset();
    return voice_error(VoiceCoreErrorKind::Audio, "no se pudo iniciar la captura: " + played.error());
  }
  return Recorder(std::move(*stream), std::move(shared), config->sample_rate, config->channels);
}

VoiceResult<Recorder> start_capture(const std::optional<std::string>& device_name, bool level_only) {
  // The host may go at the end of this call: the stream holds its own share of the connection.
  PulseHost host;
  return start_capture(host, device_name, level_only);
}

float input_level(const Recorder& recorder) {
  std::lock_guard lock(recorder.shared_->level_lock);
  return recorder.shared_->level;
}

VoiceResult<AudioClip> stop_capture(Recorder&& recorder) {
  Recorder owned = std::move(recorder);
  // Cleared before the stream ends, so blocks that still arrive during the teardown are skipped.
  owned.shared_->active.store(false);
  owned.stream_.reset();  // returns once the capture thread has ended
  std::vector<float> recording;
  {
    std::lock_guard lock(owned.shared_->samples_lock);
    recording = std::exchange(owned.shared_->samples, {});
  }
  return resample_to_16k(recording, owned.sample_rate_);
}

}  // namespace corvela_voice_core
