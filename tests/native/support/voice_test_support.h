// Stand-ins and fixtures for the voice tests: an audio layer that plays scripted blocks, the
// voice product's data folder, and a one-processor limit for tests that transcribe.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/capture/audio_host.h"
#include "support/fs_test_support.h"

namespace voice_testing {

using namespace corvela_voice_core;

/// What the fake layer offers and how each step answers.
struct FakeLayer {
  std::vector<InputDevice> devices;
  bool list_fails = false;
  std::optional<InputDevice> default_device = InputDevice{"default", "Micrófono integrado"};
  StreamConfig config{16'000, 1};
  std::optional<std::string> config_error, build_error, play_error;
  std::vector<std::vector<float>> blocks;  ///< delivered when the stream plays

  // What happened.
  std::mutex lock;
  std::vector<std::string> opened;  ///< device ids of built streams
  int live_streams = 0;
  StreamErrorCallback last_error_callback;
};

class FakeStream : public InputStream {
 public:
  FakeStream(std::shared_ptr<FakeLayer> layer, BlockCallback on_block)
      : layer_(std::move(layer)), on_block_(std::move(on_block)) {
    std::lock_guard lock(layer_->lock);
    ++layer_->live_streams;
  }
  ~FakeStream() override {
    std::lock_guard lock(layer_->lock);
    --layer_->live_streams;
  }
  std::expected<void, std::string> play() override {
    if (layer_->play_error) return std::unexpected(*layer_->play_error);
    for (const auto& block : layer_->blocks) on_block_(block);
    return {};
  }

 private:
  std::shared_ptr<FakeLayer> layer_;
  BlockCallback on_block_;
};

class FakeAudioHost : public AudioHost {
 public:
  explicit FakeAudioHost(std::shared_ptr<FakeLayer> layer) : layer_(std::move(layer)) {}
  std::expected<std::vector<InputDevice>, std::string> input_devices() override {
    if (layer_->list_fails) return std::unexpected("lista ilegible");
    return layer_->devices;
  }
  std::optional<InputDevice> default_input_device() override { return layer_->default_device; }
  std::expected<StreamConfig, std::string> default_input_config(const InputDevice&) override {
    if (layer_->config_error) return std::unexpected(*layer_->config_error);
    return layer_->config;
  }
  std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(const InputDevice& device,
                                                                              const StreamConfig&,
                                                                              BlockCallback on_block,
                                                                              StreamErrorCallback on_error) override {
    if (layer_->build_error) return std::unexpected(*layer_->build_error);
    {
      std::lock_guard lock(layer_->lock);
      layer_->opened.push_back(device.id);
      layer_->last_error_callback = std::move(on_error);
    }
    return std::make_unique<FakeStream>(layer_, std::move(on_block));
  }

 private:
  std::shared_ptr<FakeLayer> layer_;
};

/// `count` samples of a steady tone-like signal, in blocks of 160.
inline std::vector<std::vector<float>> blocks_of(std::size_t count, float value = 0.2f) {
  std::vector<std::vector<float>> blocks;
  for (std::size_t at = 0; at < count; at += 160) blocks.emplace_back(std::min<std::size_t>(160, count - at), value);
  return blocks;
}

/// Points $XDG_DATA_HOME at a fresh folder holding the voice product's data folder and
/// its models folder, for the lifetime of the fixture (each test runs in its own process
/// under ctest, and tests in one process run one after the other).
class VoiceDataHome {
 public:
  VoiceDataHome() {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) old_ = old;
    ::setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    shell::testing::make_folder(data());
    shell::testing::make_folder(models());
  }
  ~VoiceDataHome() {
    if (old_) ::setenv("XDG_DATA_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }
  VoiceDataHome(const VoiceDataHome&) = delete;
  VoiceDataHome& operator=(const VoiceDataHome&) = delete;

  std::string root() const { return home_.path(); }
  std::string data() const { return home_ / "com.kavrin.corvelaVoice"; }
  std::string models() const { return data() + "/models"; }
  void settings(std::string_view json) const { shell::testing::put_file(data() + "/settings.json", json); }
  /// Makes `file` in the models folder a link to a real model file.
  void install(std::string_view file, const std::string& model) const {
    shell::testing::make_symlink(model, models() + "/" + std::string(file));
  }

 private:
  shell::testing::TempFolder home_;
  std::optional<std::string> old_;
};

/// Keeps the process on one processor while alive: the engine then computes on one thread,
/// which spinning worker threads of parallel test processes cannot slow down.
class OneProcessor {
 public:
  OneProcessor() {
    sched_getaffinity(0, sizeof(saved_), &saved_);
    const int count = CPU_COUNT(&saved_);
    int pick = count > 0 ? static_cast<int>(::getpid()) % count : 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &saved_) && pick-- == 0) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof(one), &one);
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof(saved_), &saved_); }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t saved_{};
};

}  // namespace voice_testing
