// One microphone recording for one dictation: the capture thread mixes every block to mono,
// publishes its level and appends it to the recording; stopping hands the recording back at
// 16 kHz.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_clip.h"
#include "audio/capture/audio_host.h"
#include "voice_core_error.h"

namespace corvela_voice_core {

/// Where the capture's stream errors are reported. Nothing in the program records them.
struct DiagnosticEvent {
  std::string_view target;
  std::string message;
};
using DiagnosticSink = std::function<void(const DiagnosticEvent&)>;

/// Shared by the Recorder and the capture thread's callback; freed with the last of them.
struct CaptureShared {
  explicit CaptureShared(std::uint32_t sample_rate);

  std::mutex samples_lock;
  std::vector<float> samples;  ///< the mono recording at the device's rate
  std::mutex level_lock;
  float level = 0.0f;  ///< RMS of the last block
  std::atomic<bool> active{true};
};

/// What the stream's data callback holds.
struct CaptureCallback {
  std::shared_ptr<CaptureShared> shared;
  std::uint16_t channels = 0;
  std::size_t max_samples = 0;  ///< rate × 330: the cap of a recording, in mono samples
  bool level_only = false;
};

/// The data callback: one block of interleaved samples, on the capture thread.
void on_input_data(const CaptureCallback& state, std::span<const float> block);

/// A running capture. Move-only; dropping it stops the stream and discards the recording.
class Recorder {
 public:
  Recorder(std::unique_ptr<InputStream> stream, std::shared_ptr<CaptureShared> shared, std::uint32_t sample_rate,
           std::uint16_t channels);
  Recorder(Recorder&&) = default;
  Recorder& operator=(Recorder&&) = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  std::uint32_t sample_rate() const { return sample_rate_; }
  std::uint16_t channels() const { return channels_; }

 private:
  friend float input_level(const Recorder& recorder);
  friend VoiceResult<AudioClip> stop_capture(Recorder&& recorder);

  // Declared first so that it goes last: the stream must be gone before the state it feeds.
  std::shared_ptr<CaptureShared> shared_;
  std::unique_ptr<InputStream> stream_;
  std::uint32_t sample_rate_ = 0;
  std::uint16_t channels_ = 0;
};

/// Opens the input device named exactly `device_name` (else the default input device) and
/// starts recording. With `level_only` the level is kept and nothing is recorded.
VoiceResult<Recorder> start_capture(AudioHost& host, const std::optional<std::string>& device_name, bool level_only,
                                    DiagnosticSink diagnostics = {});

/// The same over the PulseAudio server of the session.
VoiceResult<Recorder> start_capture(const std::optional<std::string>& device_name, bool level_only);

/// The level of the last block, 0 before the first.
float input_level(const Recorder& recorder);

/// Ends the stream and answers the recording converted to 16 kHz.
VoiceResult<AudioClip> stop_capture(Recorder&& recorder);

}  // namespace corvela_voice_core
