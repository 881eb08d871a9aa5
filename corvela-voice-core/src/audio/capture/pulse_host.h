// The audio layer over the session's PulseAudio server (also what PipeWire's pulse service
// offers). Each host holds one connection with its own threaded main loop: that loop's thread
// is the capture thread, and it ends when the last stream built from the host is dropped.
#pragma once

#include <memory>
#include <string>

#include "audio/capture/audio_host.h"

namespace corvela_voice_core {

class PulseConnection;

class PulseHost : public AudioHost {
 public:
  /// Connects to the server named by the environment (PULSE_SERVER, else the session's
  /// socket), never starting one. Without a server the host lists nothing and has no default.
  PulseHost();
  ~PulseHost() override;
  PulseHost(const PulseHost&) = delete;
  PulseHost& operator=(const PulseHost&) = delete;

  /// A device's name is its description, the text the desktop and the web view show for it.
  std::expected<std::vector<InputDevice>, std::string> input_devices() override;
  std::optional<InputDevice> default_input_device() override;
  std::expected<StreamConfig, std::string> default_input_config(const InputDevice& device) override;
  /// Blocks of about 20 ms.
  std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(const InputDevice& device,
                                                                              const StreamConfig& config,
                                                                              BlockCallback on_block,
                                                                              StreamErrorCallback on_error) override;

 private:
  std::shared_ptr<PulseConnection> connection_;
  std::string connection_error_;
};

}  // namespace corvela_voice_core
