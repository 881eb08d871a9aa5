// The audio layer as capture uses it. PulseHost is the real one; tests drive capture through
// a fake.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvela_voice_core {

struct InputDevice {
  std::string id;                   ///< how the layer addresses the device
  std::optional<std::string> name;  ///< what the user sees; none when it cannot be read
};

struct StreamConfig {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
};

/// Runs on the layer's capture thread with one block of interleaved 32-bit float samples.
using BlockCallback = std::function<void(std::span<const float>)>;
/// Runs on the layer's capture thread when the stream reports an error.
using StreamErrorCallback = std::function<void(std::string_view)>;

/// A built input stream. Destroying it stops it and returns only after its capture thread
/// has ended, so no callback runs afterwards.
class InputStream {
 public:
  virtual ~InputStream() = default;
  /// Starts delivering blocks.
  virtual std::expected<void, std::string> play() = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  /// The input devices in the layer's order, or the layer's error text.
  virtual std::expected<std::vector<InputDevice>, std::string> input_devices() = 0;
  /// The system's default input device, if there is one.
  virtual std::optional<InputDevice> default_input_device() = 0;
  virtual std::expected<StreamConfig, std::string> default_input_config(const InputDevice& device) = 0;
  /// A stream of 32-bit float samples in `config`, with the layer's default buffer size.
  virtual std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(const InputDevice& device,
                                                                                      const StreamConfig& config,
                                                                                      BlockCallback on_block,
                                                                                      StreamErrorCallback on_error) = 0;
};

}  // namespace corvela_voice_core
