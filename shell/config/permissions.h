// Which window may call which shell service command, and within which scope.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/error.h"
#include "shell/core/json.h"

namespace config {

/// The groups the tables sort windows into.
enum class WindowGroup { Main, Folder };

/// "main" is the main window and every label beginning "carpeta-" a folder window; any other
/// label is in no group and gets no shell service.
std::optional<WindowGroup> group_of(std::string_view window_label);

/// What a group may do with one command.
struct CommandGrant {
  /// Allow patterns of the command's own scope: path globs such as "$HOME/**" for the file and
  /// open-path commands, address globs such as "https://*" for open-url. Empty: no scope of its
  /// own (a file command then reaches only the application-wide scope).
  std::vector<std::string> scope;
};

/// The resolved permission tables: per window group, every command it may call with its scope.
/// Fixed once resolved; an empty table refuses everything.
class PermissionTable {
 public:
  /// Resolves the capabilities against the vocabulary of permission identifiers
  /// (config/permissions.json). A capability names its windows by label pattern ("main",
  /// "carpeta-*") and grants identifiers, each either a plain string or an object with an
  /// "allow" list of {"path": …} or {"url": …} entries for an identifier that takes such a
  /// scope. Grants of one command from several entries merge their scopes. Unknown identifiers,
  /// unknown window patterns, include cycles, deny lists and scopes of the wrong kind are errors.
  static shell::Result<PermissionTable> resolve(const shell::Json& vocabulary,
                                                const std::vector<shell::Json>& capabilities);

  /// The grant of a command (key "plugin:<service>|<command>", e.g. "plugin:fs|read_text_file")
  /// for the window with this label; nothing when the call is refused.
  std::optional<CommandGrant> lookup(std::string_view window_label, std::string_view command_key) const;

  /// How many commands the group may call.
  std::size_t command_count(WindowGroup group) const;

 private:
  using Commands = std::map<std::string, CommandGrant, std::less<>>;
  std::array<Commands, 2> groups_;
};

}  // namespace config
