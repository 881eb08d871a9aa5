/*
 * Turns the "windows" list of app.json into WindowConfig values. read_windows walks the list in
 * order and read_window handles one entry through an ObjectReader, noting problems on it until
 * finish() reports them. The first entry that fails ends the whole read, so a caller gets either
 * the complete list or an error. Options with a single permitted value are compared with a table
 * and leave no trace in the result.
 */
#include "shell/config/window_config.h"

#include <algorithm>
#include <utility>

#include "shell/core/json_reader.h"

namespace config {
namespace {

using shell::Json;

// Window options the shell has exactly one behaviour for; stating them keeps the data honest
// about what a window gets, and a different value would be a request the host cannot honour.
const std::vector<std::pair<std::string_view, Json>>& fixed_window_settings() {
  // Built once, on the first call, and shared afterwards. The keys view string literals, so they
  // stay valid for the whole run.
  static const std::vector<std::pair<std::string_view, Json>> settings = {
      {"maxWidth", nullptr},
      {"maxHeight", nullptr},
      {"x", nullptr},
      {"y", nullptr},
      {"center", false},
      {"focusable", true},
      {"alwaysOnBottom", false},
      {"visibleOnAllWorkspaces", false},
      {"contentProtected", false},
      {"parent", nullptr},
      {"theme", nullptr},
      {"browserExtensions", false},
      {"javascript", true},
      {"httpsScheme", false},
      {"userAgent", nullptr},
      {"proxyUrl", nullptr},
      {"additionalBrowserArgs", nullptr},
      {"backgroundColor", nullptr},
      {"windowEffects", nullptr},
      {"windowClassname", nullptr},
      {"autofill", true},
      {"scrollBarStyle", "default"},
  };
  return settings;
}

shell::Result<WindowConfig> read_window(const Json& entry, std::string where) {
  shell::ObjectReader reader(entry, std::move(where));
  WindowConfig window;
  // The values read here are provisional: the checks below run on them even if a read went wrong,
  // and window is handed out only after finish() succeeds.
  window.label = reader.text("label");
  window.url = reader.text("url");
  window.title = reader.text("title");
  window.width = reader.integer("width");
  window.height = reader.integer("height");
  window.min_width = reader.integer("minWidth");
  window.min_height = reader.integer("minHeight");
  window.create_at_start = reader.flag("create");
  window.resizable = reader.flag("resizable");
  window.maximizable = reader.flag("maximizable");
  window.minimizable = reader.flag("minimizable");
  window.closable = reader.flag("closable");
  window.visible = reader.flag("visible");
  window.focus = reader.flag("focus");
  window.decorations = reader.flag("decorations");
  window.shadow = reader.flag("shadow");
  window.transparent = reader.flag("transparent");
  window.maximized = reader.flag("maximized");
  window.fullscreen = reader.flag("fullscreen");
  window.always_on_top = reader.flag("alwaysOnTop");
  window.skip_taskbar = reader.flag("skipTaskbar");
  window.drag_drop_by_shell = reader.flag("dragDropByShell");
  window.zoom_hotkeys = reader.flag("zoomHotkeys");
  window.incognito = reader.flag("incognito");
  // The window has no developer-tools setting of its own; null keeps the shell's default.
  if (!reader.value("devtools").is_null()) reader.fail("\"devtools\" must be null (the shell's default)");
  // Any value other than null has just been noted as a failure, so a window that is returned can
  // only have false here.
  window.devtools_setting_given = false;

  for (const auto& [key, expected] : fixed_window_settings()) {
    // Adding a row to the table therefore demands that exact value from every configured window.
    if (reader.value(key) != expected) {
      reader.fail("\"" + std::string(key) + "\" must be " + expected.dump());
    }
  }

  if (window.label.empty()) reader.fail("the label must not be empty");
  // The page is one of the program's own assets, never an outside address.
  if (window.url.empty() || window.url.find(':') != std::string::npos || window.url.starts_with('/')) {
    reader.fail("the url must be a path inside the program's own page");
  }
  // Testing the smallest size for being positive is enough, since the size itself may not be below
  // it. 800x600 with a smallest size of 400x300 passes; a width of 300 with a smallest width of
  // 400 does not.
  if (window.width < window.min_width || window.height < window.min_height || window.min_width <= 0 ||
      window.min_height <= 0) {
    reader.fail("the size must be positive and at least the smallest size");
  }
  if (auto read = reader.finish(); !read) return std::unexpected(read.error());
  return window;
}

}  // namespace

shell::Result<std::vector<WindowConfig>> read_windows(const Json& windows) {
  if (!windows.is_array() || windows.empty()) return shell::fail("app.json: \"windows\" must be a non-empty list");
  std::vector<WindowConfig> result;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto window = read_window(windows[i], "app.json: windows[" + std::to_string(i) + "]");
    if (!window) return std::unexpected(window.error());
    // Compares with the entries accepted so far, so of two equal labels the later one triggers the
    // error. The match is exact: "main" and "Main" are different labels.
    bool taken = std::any_of(result.begin(), result.end(),
                             [&](const WindowConfig& other) { return other.label == window->label; });
    if (taken) return shell::fail("app.json: two windows are labelled \"" + window->label + "\"");
    // The move comes last because the duplicate check and its message still need the label.
    result.push_back(std::move(*window));
  }
  return result;
}

}  // namespace config
