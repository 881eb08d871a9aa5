// The windows the configuration defines.
#pragma once

#include <string>
#include <vector>

#include "shell/core/error.h"
#include "shell/core/json.h"

namespace config {

/// One configured window. Sizes are logical pixels.
struct WindowConfig {
  std::string label, url, title;
  int width = 0, height = 0, min_width = 0, min_height = 0;
  bool create_at_start = false, resizable = false, maximizable = false, minimizable = false, closable = false,
       visible = false, focus = false, decorations = false, shadow = false, transparent = false, maximized = false,
       fullscreen = false, always_on_top = false, skip_taskbar = false;
  /// Whether the shell swallows file drops itself; when false they reach the page as
  /// ordinary drag-and-drop events.
  bool drag_drop_by_shell = false;
  /// Whether the web view's zoom keys work.
  bool zoom_hotkeys = false;
  /// Whether the web view keeps its data in memory only.
  bool incognito = false;
  /// Whether the window sets the developer tools itself instead of keeping the shell's default.
  bool devtools_setting_given = false;
};

/// Reads app.json's "windows" list. Every entry must state every setting: those above, and the
/// options the shell does not offer at any other value (no maximum size, no fixed position,
/// no parent, no theme of its own, no user agent, and so on), which must hold exactly the
/// value the shell always uses. Labels must be unique.
shell::Result<std::vector<WindowConfig>> read_windows(const shell::Json& windows);

}  // namespace config
