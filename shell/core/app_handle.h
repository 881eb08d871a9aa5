// The running application as handlers see it. The GTK window host implements it; tests use
// a fake. Every member may be called from any thread unless it says otherwise.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/error.h"
#include "shell/core/json.h"

namespace config {
struct WindowConfig;
}

namespace shell {

class StateRegistry;
class TaskRuntime;
class FileScopes;

/// The requests one window can be sent. A window's page paints in software until it asks for
/// compositing, which it needs only while it shows a backdrop blur.
enum class WindowRequest { Unminimize, Show, Focus, Close, Destroy, StartDragging, StartCompositing, StopCompositing };

const char* to_string(WindowRequest request);

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  /// Whether a web-view window with this label exists (still).
  virtual bool window_by_label(std::string_view label) = 0;
  /// The labels of the application's current web-view windows, in no particular order.
  virtual std::vector<std::string> web_view_windows() = 0;
  /// Sends a named event with a JSON payload to the page of the window with this label.
  virtual Status emit_to_label(std::string_view label, std::string_view event, const Json& payload) = 0;
  /// One request to one window. Close is a close request (the page is asked first).
  virtual Status request_window(std::string_view label, WindowRequest request) = 0;
  /// Builds a window and its web view from a configuration entry and shows it.
  virtual Status build_window(const config::WindowConfig& window) = 0;
  /// Whether the window with this label has the keyboard focus.
  virtual Result<bool> is_focused(std::string_view label) = 0;
  /// Whether the user pressed a key, a mouse button or the screen in the window with this label a
  /// moment ago (a few seconds at most) and that press has not opened an outside address yet; a
  /// yes uses the press up. Only the window's own input counts, never an event a script makes.
  virtual bool take_user_activation(std::string_view label) = 0;
  /// Whether the page of the window with this label was loaded again because the window's web
  /// process ended, since the last time this was asked: true once for each such load.
  virtual Result<bool> take_crash_reload(std::string_view label) = 0;
  /// Ends the event loop and starts the program again with the same arguments.
  virtual void request_restart() = 0;
  /// Runs `job` on the main thread, later.
  virtual void dispatch_main(std::function<void()> job) = 0;

  virtual TaskRuntime& runtime() = 0;
  virtual StateRegistry& state() = 0;
  virtual FileScopes& file_scopes() = 0;
};

}  // namespace shell
