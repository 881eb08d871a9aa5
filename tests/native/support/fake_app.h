// A stand-in for the running application: windows are labels, events and window requests
// are recorded, main-thread jobs run at once.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "shell/config/app_config.h"
#include "shell/core/app_handle.h"
#include "shell/core/state_registry.h"
#include "shell/runtime/task_runtime.h"
#include "shell/services/file_scopes.h"

namespace testing_support {

struct SentEvent {
  std::string label;
  std::string event;
  shell::Json payload;
};

class FakeApp : public shell::AppHandle {
 public:
  explicit FakeApp(std::string home = "/home/docente") : scopes_(std::move(home)) {}

  bool window_by_label(std::string_view label) override {
    std::lock_guard lock(mutex_);
    for (const auto& w : windows)
      if (w == label) return true;
    return false;
  }
  std::vector<std::string> web_view_windows() override {
    std::lock_guard lock(mutex_);
    return windows;
  }
  shell::Status emit_to_label(std::string_view label, std::string_view event, const shell::Json& payload) override {
    std::lock_guard lock(mutex_);
    events.push_back({std::string(label), std::string(event), payload});
    return {};
  }
  shell::Status request_window(std::string_view label, shell::WindowRequest request) override {
    std::lock_guard lock(mutex_);
    requests.emplace_back(std::string(label), request);
    return {};
  }
  shell::Status build_window(const config::WindowConfig& window) override {
    std::lock_guard lock(mutex_);
    built.push_back(window.label);
    windows.push_back(window.label);
    return {};
  }
  shell::Result<bool> is_focused(std::string_view) override { return true; }
  bool take_user_activation(std::string_view label) override {
    std::lock_guard lock(mutex_);
    auto press = std::find(activated.begin(), activated.end(), label);
    if (press == activated.end()) return false;
    activated.erase(press);
    return true;
  }
  shell::Result<bool> take_crash_reload(std::string_view label) override {
    std::lock_guard lock(mutex_);
    auto it = std::find(crash_reloaded.begin(), crash_reloaded.end(), label);
    if (it == crash_reloaded.end()) return false;
    crash_reloaded.erase(it);
    return true;
  }
  void request_restart() override { restart_requested = true; }
  void dispatch_main(std::function<void()> job) override { job(); }
  shell::TaskRuntime& runtime() override { return runtime_; }
  shell::StateRegistry& state() override { return states_; }
  shell::FileScopes& file_scopes() override { return scopes_; }

  std::vector<std::string> windows;
  std::vector<std::string> built;
  std::vector<SentEvent> events;
  std::vector<std::pair<std::string, shell::WindowRequest>> requests;
  /// Windows whose page was loaded again after its web process ended and has not asked yet.
  std::vector<std::string> crash_reloaded;
  bool restart_requested = false;
  /// One label for each press of the user's in that window not used yet; taking one removes it.
  std::vector<std::string> activated;

 private:
  std::mutex mutex_;
  shell::StateRegistry states_;
  shell::FileScopes scopes_;
  // Last, so destroyed first: a task still running is joined while the state and the scopes
  // it may use are there.
  shell::TaskRuntime runtime_;
};

}  // namespace testing_support
