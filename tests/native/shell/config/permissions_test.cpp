// The resolved permission tables: who may call which shell command, with which scope.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/config/app_config.h"
#include "shell/config/permissions.h"
#include "shell/core/strict_json.h"

namespace {

using config::CommandGrant;
using shell::Json;

// Resolves the real configuration on the first call and keeps it for the tests that share it. If
// the configuration cannot be built, the failure is recorded in the test that called first, and
// the empty table returned instead refuses every lookup, so later calls fail as plain expectations
// and never read a missing value.
const config::PermissionTable& table() {
  static const config::PermissionTable resolved = [] {
    auto config = config::build_app_config();
    // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot stand in
    // a function that returns one.
    if (!config) ADD_FAILURE() << config.error().message;
    return config ? config->permissions : config::PermissionTable{};
  }();
  return resolved;
}

// Builds full command keys from short names: keys("dialog", {"open"}) gives "plugin:dialog|open".
// The lookup compares whole keys, so prefix and separator must match exactly.
std::vector<std::string> keys(const std::string& service, std::initializer_list<const char*> commands) {
  std::vector<std::string> result;
  for (const char* command : commands) result.push_back("plugin:" + service + "|" + command);
  return result;
}

// Every command both groups may call.
std::vector<std::string> shared_commands() {
  // clang-format off: clang-format 19 puts a list of 20 or more items one item a line
  std::vector<std::vector<std::string>> groups = {
      keys("app", {"name", "version", "identifier", "bundle_type", "shell_version", "register_listener",
                   "remove_listener", "supports_multiple_windows"}),
      keys("dialog", {"message", "open", "save"}),
      keys("event", {"emit", "emit_to", "listen", "unlisten"}),
      keys("fs", {"read_text_file", "write_text_file", "read_file", "write_file", "open", "write", "read_dir", "lstat",
                  "mkdir", "exists", "remove", "rename", "read_text_file_lines", "read_text_file_lines_next"}),
      keys("image", {"new", "from_bytes", "from_path", "rgba", "size"}),
      keys("menu", {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
                    "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
                    "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
                    "is_checked", "set_checked", "set_icon"}),
      keys("opener", {"open_url"}),
      keys("path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
                    "is_absolute"}),
      keys("resources", {"close"}),
      keys("tray", {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
                    "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
                    "set_show_menu_on_left_click"}),
      keys("webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}),
      keys("window", {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
                      "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
                      "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled",
                      "title", "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors",
                      "cursor_position", "theme", "is_always_on_top", "activity_name", "scene_identifier",
                      "internal_toggle_maximize", "destroy", "start_dragging", "set_compositing",
                      "take_crash_reload"}),
  };
  // clang-format on
  std::vector<std::string> all;
  // The groups are joined as they stand and repeated names are not removed. A name listed twice
  // would be counted twice, which would weaken the count argument in the test below.
  for (auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

// The nine commands granted to the main window and refused to folder windows. They must not also
// appear in the shared list, or the test below would expect both a grant and a refusal for the
// same key.
const std::vector<std::string> kMainOnly = {
    "plugin:opener|open_path", "plugin:process|restart", "plugin:updater|check",
    "plugin:updater|download", "plugin:updater|install", "plugin:updater|download_and_install",
    "plugin:secrets|get",      "plugin:secrets|set",     "plugin:secrets|remove"};

// Works from both sides: lookups prove that each listed command is granted, and the totals leave
// no room for an unlisted one. A new shared command therefore raises the 114 in both places and
// the 123; a new command for the main window alone raises only the 123.
TEST(PermissionTable, GrantsExactlyTheListedCommands) {
  // The counts together with every listed command being present mean nothing else is granted.
  std::vector<std::string> shared = shared_commands();
  // Ties the list to the number used for the folder group below. If the sizes differ the test
  // stops here, since the comparison of totals would then prove nothing.
  ASSERT_EQ(shared.size(), 114u);
  for (const std::string& key : shared) {
    EXPECT_TRUE(table().lookup("main", key)) << key;
    EXPECT_TRUE(table().lookup("carpeta-1", key)) << key;
  }
  for (const std::string& key : kMainOnly) {
    EXPECT_TRUE(table().lookup("main", key)) << key;
    // The refusal matters as much as the grant above: it shows that a command meant for the main
    // window did not slip into the folder group.
    EXPECT_FALSE(table().lookup("carpeta-1", key)) << key;
  }
  // 114 shared commands and the 9 of kMainOnly make 123.
  EXPECT_EQ(table().command_count(config::WindowGroup::Main), 123u);
  EXPECT_EQ(table().command_count(config::WindowGroup::Folder), 114u);
}

// Checks single grants together with the scope they carry. Three outcomes are kept apart: a grant
// with a scope, a grant with an empty scope, and a refusal. For example, "carpeta-3" may call
// read_text_file but gets no path with it, while its open_path is refused outright.
TEST(PermissionTable, RowsWithTheirScopes) {
  // Scopes are compared as vectors, so the order of the entries counts as well as their text.
  const std::vector<std::string> home = {"$HOME", "$HOME/**"};
  const std::vector<std::string> none;
  const std::vector<std::string> web = {"http://*", "https://*"};
  struct Row {
    const char* label;
    const char* key;
    // An empty list is not the same as nothing: `none` expects the command to be granted without a
    // scope, std::nullopt expects no grant at all.
    std::optional<std::vector<std::string>> scope;  // nothing: refused
  } rows[] = {
      // The ten file permissions carry the home scope in the main window only; fs:default's
      // unscoped entries for the same commands add nothing to it.
      {"main", "plugin:fs|read_text_file", home},
      {"main", "plugin:fs|exists", home},
      {"main", "plugin:fs|rename", home},
      // open, write and write_file share the copy of fs:allow-write-file.
      {"main", "plugin:fs|open", home},
      {"main", "plugin:fs|write", home},
      {"carpeta-3", "plugin:fs|read_text_file", none},
      {"carpeta-3", "plugin:fs|write", none},
      // Line reading comes from fs:default alone: no scope of its own anywhere.
      {"main", "plugin:fs|read_text_file_lines", none},
      {"carpeta-3", "plugin:fs|read_text_file_lines_next", none},
      {"main", "plugin:opener|open_path", std::vector<std::string>{"$HOME/**/*_files/**"}},
      {"carpeta-3", "plugin:opener|open_path", std::nullopt},
      {"main", "plugin:opener|open_url", web},
      {"carpeta-3", "plugin:opener|open_url", web},
      {"main", "plugin:process|restart", none},
      {"carpeta-3", "plugin:process|restart", std::nullopt},
      {"carpeta-3", "plugin:updater|download_and_install", std::nullopt},
      {"main", "plugin:window|destroy", none},
      {"carpeta-3", "plugin:window|start_dragging", none},
      // Every window chooses how its own page paints.
      {"main", "plugin:window|set_compositing", none},
      {"carpeta-3", "plugin:window|set_compositing", none},
      // Every window learns that its own page was loaded again after its web process ended.
      {"main", "plugin:window|take_crash_reload", none},
      {"carpeta-3", "plugin:window|take_crash_reload", none},
      // Window commands that change a window are nobody's.
      {"main", "plugin:window|close", std::nullopt},
      {"main", "plugin:window|set_focus", std::nullopt},
      {"carpeta-3", "plugin:window|close", std::nullopt},
      {"carpeta-3", "plugin:window|create", std::nullopt},
      // Nor the file commands outside the list.
      {"main", "plugin:fs|stat", std::nullopt},
      {"main", "plugin:fs|copy_file", std::nullopt},
      {"carpeta-3", "plugin:fs|stat", std::nullopt},
      // Labels outside both groups get nothing; group patterns match whole labels only.
      {"otra", "plugin:app|version", std::nullopt},
      {"mainx", "plugin:app|version", std::nullopt},
      {"carpeta", "plugin:app|version", std::nullopt},
      {"Main", "plugin:app|version", std::nullopt},
      {"carpeta-", "plugin:app|version", none},
      // Keys are exact.
      {"main", "plugin:fs|read_text_file ", std::nullopt},
      {"main", "fs|read_text_file", std::nullopt},
  };
  for (const Row& row : rows) {
    std::optional<CommandGrant> grant = table().lookup(row.label, row.key);
    // Adds label and key to the messages of the checks below, which do not name the row
    // themselves.
    SCOPED_TRACE(std::string(row.label) + " " + row.key);
    // Both sides must agree before the scopes are compared, because row.scope is dereferenced
    // whenever a grant exists. A mismatch ends the whole test, so later rows are not reached.
    ASSERT_EQ(grant.has_value(), row.scope.has_value());
    if (grant) {
      EXPECT_EQ(grant->scope, *row.scope);
    }
  }
}

// "main" must match in full, while folder labels need only begin with "carpeta-", even with
// nothing after the hyphen. So "main-2" belongs to no group, and neither does "xcarpeta-1", where
// the prefix is not at the start.
TEST(WindowGroups, ByLabel) {
  EXPECT_EQ(config::group_of("main"), config::WindowGroup::Main);
  EXPECT_EQ(config::group_of("carpeta-7"), config::WindowGroup::Folder);
  EXPECT_EQ(config::group_of("carpeta-"), config::WindowGroup::Folder);
  EXPECT_EQ(config::group_of("main-2"), std::nullopt);
  EXPECT_EQ(config::group_of(""), std::nullopt);
  EXPECT_EQ(config::group_of("xcarpeta-1"), std::nullopt);
}

// Resolution of small hand-made tables: the merging rule and every refusal.
Json small_vocabulary() {
  // Made so that grants overlap: "plugin:fs|exists" is in both file permissions, and "set" reaches
  // "files:read" a second time through its includes. "links" has a url scope, which gives the
  // refusal tests a second kind to confuse with paths.
  return Json::parse(R"({
    "files:read": {"description": "", "scope": "path", "commands": ["plugin:fs|read_file", "plugin:fs|exists"]},
    "files:probe": {"description": "", "scope": "path", "commands": ["plugin:fs|exists"]},
    "links": {"description": "", "scope": "url", "commands": ["plugin:opener|open_url"]},
    "set": {"description": "", "includes": ["files:read", "links"]}
  })");
}

// Wraps windows and permissions in a complete capability, so that a test spells out only what it
// is about. The id has a default because it matters only where two capabilities are given
// together.
Json capability(Json windows, Json permissions, const char* id = "c") {
  return {{"identifier", id}, {"description", ""}, {"windows", windows}, {"permissions", permissions}};
}

TEST(PermissionTable, MergesTheScopesOfSeveralEntries) {
  auto resolved = config::PermissionTable::resolve(small_vocabulary(), {capability({"main"}, Json::parse(R"([
         {"identifier": "files:read", "allow": [{"path": "$HOME/a/**"}]},
         {"identifier": "files:probe", "allow": [{"path": "$HOME/b"}, {"path": "$HOME/a/**"}]},
         "set"
       ])"))});
  ASSERT_TRUE(resolved) << resolved.error().message;
  // read_file is not part of files:probe, so "$HOME/b" must not reach it: a scope belongs to the
  // commands of its own entry, not to the whole capability.
  EXPECT_EQ(resolved->lookup("main", "plugin:fs|read_file")->scope, std::vector<std::string>{"$HOME/a/**"});
  EXPECT_EQ(resolved->lookup("main", "plugin:fs|exists")->scope, (std::vector<std::string>{"$HOME/a/**", "$HOME/b"}));
  // The only route to open_url is "set", which was given no scope, so the command is granted with
  // an empty one.
  EXPECT_TRUE(resolved->lookup("main", "plugin:opener|open_url")->scope.empty());
  // Commands are counted once however many entries grant them: read_file, exists and open_url.
  EXPECT_EQ(resolved->command_count(config::WindowGroup::Main), 3u);
  // The only capability names "main", so the folder group stays empty.
  EXPECT_EQ(resolved->command_count(config::WindowGroup::Folder), 0u);
}

// Each row is meant to hold one fault, with the rest well formed. The rows without capabilities
// show that the vocabulary is checked on its own, even when no window uses the faulty entry.
TEST(PermissionTable, RefusesFaultyTables) {
  struct Case {
    const char* what;
    Json vocabulary;
    std::vector<Json> capabilities;
  } cases[] = {
      {"unknown identifier", small_vocabulary(), {capability({"main"}, {"files:write"})}},
      {"unknown window pattern", small_vocabulary(), {capability({"carpeta*"}, {"links"})}},
      {"no window", small_vocabulary(), {capability(Json::array(), {"links"})}},
      {"scope on a set",
       small_vocabulary(),
       {capability({"main"}, Json::parse(R"([{"identifier": "set", "allow": [{"path": "/x"}]}])"))}},
      {"url scope on a file permission",
       small_vocabulary(),
       {capability({"main"}, Json::parse(R"([{"identifier": "files:read", "allow": [{"url": "https://*"}]}])"))}},
      {"path without root or $HOME",
       small_vocabulary(),
       {capability({"main"}, Json::parse(R"([{"identifier": "files:read", "allow": [{"path": "**"}]}])"))}},
      {"deny list",
       small_vocabulary(),
       {capability({"main"}, Json::parse(R"([{"identifier": "files:read", "allow": [], "deny": [{"path": "/x"}]}])"))}},
      {"capability defined twice",
       small_vocabulary(),
       {capability({"main"}, {"links"}, "same"), capability({"carpeta-*"}, {"links"}, "same")}},
      {"include cycle",
       Json::parse(R"({"a": {"description": "", "includes": ["b"]}, "b": {"description": "", "includes": ["a"]}})"),
       {capability({"main"}, {"a"})}},
      {"include of unknown", Json::parse(R"({"a": {"description": "", "includes": ["nope"]}})"), {}},
      {"bad command key", Json::parse(R"({"a": {"description": "", "commands": ["fs|read_file"]}})"), {}},
      {"identifier for nothing", Json::parse(R"({"a": {"description": ""}})"), {}},
      {"unknown vocabulary member",
       Json::parse(R"({"a": {"description": "", "commands": ["plugin:fs|exists"], "deny": []}})"),
       {}},
  };
  for (const Case& c : cases) {
    // Only the refusal is checked, not its reason. A new row with a second mistake would pass
    // without testing the intended one.
    EXPECT_FALSE(config::PermissionTable::resolve(c.vocabulary, c.capabilities)) << c.what;
  }
}

// A default-made table is also what table() falls back on, so it must grant nothing and count
// zero.
TEST(PermissionTable, EmptyTableRefusesEverything) {
  config::PermissionTable empty;
  EXPECT_FALSE(empty.lookup("main", "plugin:app|version"));
  EXPECT_EQ(empty.command_count(config::WindowGroup::Main), 0u);
}

}  // namespace
