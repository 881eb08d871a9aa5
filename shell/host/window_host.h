// The GTK window host: owns the event loop, the windows with their web views, the page
// scheme and the command bridge. Everything GTK and WebKit is called from here, on the
// main thread; other threads reach it through dispatch_main.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/assets/asset_table.h"
#include "shell/bridge/command_request.h"
#include "shell/bridge/invoke_key.h"
#include "shell/config/app_config.h"
#include "shell/core/app_handle.h"
#include "shell/core/state_registry.h"
#include "shell/host/run_event.h"
#include "shell/runtime/main_thread_calls.h"
#include "shell/runtime/task_runtime.h"
#include "shell/services/file_scopes.h"

namespace shell {

class CaretRest;
class HostWindow;
class PageServer;

/// How the host is set up for this run.
struct HostOptions {
  /// Load the page from the development server instead of the embedded assets.
  bool dev_server = false;
  /// Started by a WebDriver: allow automation and hand its session the window "main".
  bool automation = false;
  /// Folder for the web view's persistent data (local storage and the rest).
  std::string web_data_dir;
  std::string web_cache_dir;
};

class WindowHost final : public AppHandle {
 public:
  using CommandHandler = std::function<bool(CommandRequest)>;
  using ServiceHandler = std::function<void(CommandRequest)>;
  using SetupHook = std::function<Status(AppHandle&)>;
  using RunEventHook = std::function<void(AppHandle&, const RunEvent&)>;

  WindowHost(const config::AppConfig& config, const PageAssets* assets, HostOptions options,
             std::shared_ptr<StateRegistry> states, std::shared_ptr<FileScopes> scopes);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void set_command_handler(CommandHandler handler) { command_handler_ = std::move(handler); }
  void set_service_handler(ServiceHandler handler) { service_handler_ = std::move(handler); }
  void set_setup_hook(SetupHook hook) { setup_hook_ = std::move(hook); }
  void set_page_scripts(std::vector<std::string> scripts) { page_scripts_ = std::move(scripts); }

  /// Opens the display and sets up the web context, the page scheme and automation.
  Status build();
  /// Runs the event loop until the last window is gone; answers the exit code.
  int run(RunEventHook hook);

  /// The page origin of this run, e.g. "tessaro://localhost".
  const std::string& page_origin() const { return page_origin_; }
  const config::AppConfig& config() const { return config_; }
  bool restart_requested() const { return restart_requested_; }
  /// False before the loop starts and once it has ended (the program is leaving).
  bool loop_running() const { return loop_running_; }

  // AppHandle
  bool window_by_label(std::string_view label) override;
  std::vector<std::string> web_view_windows() override;
  Status emit_to_label(std::string_view label, std::string_view event, const Json& payload) override;
  Status request_window(std::string_view label, WindowRequest request) override;
  Status build_window(const config::WindowConfig& window) override;
  Result<bool> is_focused(std::string_view label) override;
  bool take_user_activation(std::string_view label) override;
  Result<bool> take_crash_reload(std::string_view label) override;
  void request_restart() override;
  void dispatch_main(std::function<void()> job) override;
  TaskRuntime& runtime() override { return runtime_; }
  StateRegistry& state() override { return *states_; }
  FileScopes& file_scopes() override { return *scopes_; }

  // Called by the windows it owns (main thread).
  void on_bridge_message(const std::string& label, const std::string& page_address, const std::string& text,
                         const Replier& replier);
  void on_window_destroyed(const std::string& label);
  void* automation_view();  // WebKitWebView* of "main", for the automation session

 private:
  template <class F>
  auto on_main_thread(F work) -> decltype(work());
  bool is_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  /// Whether a window of GTK's own (a dialog) is shown beside the program's.
  bool gtk_window_shown() const;

  const config::AppConfig& config_;
  const PageAssets* assets_;
  HostOptions options_;
  std::shared_ptr<StateRegistry> states_;
  std::shared_ptr<FileScopes> scopes_;
  InvokeKey key_;
  std::string page_origin_;
  std::string start_address_;
  // Before the runtime, so destroyed after it: tasks still running while it is joined may
  // call into the main loop, and are refused here once the loop has ended.
  std::thread::id main_thread_;
  MainThreadCalls main_calls_;
  TaskRuntime runtime_;
  void* context_ = nullptr;  // WebKitWebContext*
  std::unique_ptr<PageServer> page_server_;
  std::unique_ptr<CaretRest> caret_rest_;
  std::map<std::string, std::unique_ptr<HostWindow>, std::less<>> windows_;
  CommandHandler command_handler_;
  ServiceHandler service_handler_;
  SetupHook setup_hook_;
  std::vector<std::string> page_scripts_;
  RunEventHook hook_;
  bool restart_requested_ = false;
  std::atomic<bool> loop_running_{false};
  int exit_code_ = 0;
};

}  // namespace shell
