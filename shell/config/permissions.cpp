/*
 * Resolves the permission vocabulary and the capabilities into a table that maps, for each window
 * group, a command key to its granted scope patterns. resolve checks the whole vocabulary first,
 * because collect_commands later looks identifiers up without testing for a miss. It then expands
 * each grant into commands and merges them into every group the capability names. lookup finds the
 * group from the window label and answers from the finished table. group_for_pattern and group_of
 * name the same windows, once as pattern and once as label, and have to change together.
 */
#include "shell/config/permissions.h"

#include <algorithm>
#include <set>
#include <utility>

#include "shell/core/json_reader.h"

namespace config {
namespace {

using shell::Json;

enum class ScopeKind { Path, Url };

// The member name a scope entry must carry for this kind; read_grant also puts it into its error
// text.
const char* key_of(ScopeKind kind) { return kind == ScopeKind::Path ? "path" : "url"; }

// One identifier of the vocabulary: the commands it stands for directly, the identifiers it
// includes, and which kind of scope a capability may attach to it.
struct Definition {
  std::vector<std::string> commands;
  std::vector<std::string> includes;
  // Empty when the identifier takes no scope; read_grant then refuses the object form of a grant
  // for it.
  std::optional<ScopeKind> scope;
};

using Vocabulary = std::map<std::string, Definition, std::less<>>;

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }

// "plugin:<service>|<command>", both in lower case with underscores.
bool valid_command_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return false;
  key.remove_prefix(prefix.size());
  // For "plugin:dialog|message" the rest is "dialog|message" and bar is 6. A second bar fails in
  // the loop below, since it is not a name character, and so do digits and capitals.
  std::size_t bar = key.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i != bar && !is_name_char(key[i])) return false;
  }
  return true;
}

bool valid_identifier(std::string_view id) {
  if (id.empty() || id.front() == ':' || id.back() == ':') return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '-'; });
}

// "$HOME" must stand alone or be followed by a slash, so "$HOMEwork" is refused. For a URL only a
// non-empty part before "://" is required; what follows is not examined here.
bool valid_scope_pattern(ScopeKind kind, std::string_view pattern) {
  if (kind == ScopeKind::Path) {
    return pattern == "$HOME" || pattern.starts_with("$HOME/") || pattern.starts_with('/');
  }
  std::size_t separator = pattern.find("://");
  return separator != std::string_view::npos && separator > 0;
}

shell::Result<Vocabulary> read_vocabulary(const Json& vocabulary) {
  if (!vocabulary.is_object()) return shell::fail("permissions.json: must be an object");
  Vocabulary result;
  for (const auto& [id, entry] : vocabulary.items()) {
    shell::ObjectReader reader(entry, "permissions.json: " + id);
    if (!valid_identifier(id)) reader.fail("bad identifier");
    reader.text("description");
    Definition definition;
    bool is_object = entry.is_object();
    if (is_object && entry.contains("commands")) definition.commands = reader.texts("commands");
    if (is_object && entry.contains("includes")) definition.includes = reader.texts("includes");
    if (is_object && entry.contains("scope")) {
      std::string kind = reader.text("scope");
      if (kind == "path") {
        definition.scope = ScopeKind::Path;
      } else if (kind == "url") {
        definition.scope = ScopeKind::Url;
      } else {
        reader.fail("\"scope\" must be \"path\" or \"url\"");
      }
    }
    // Either list may be absent, but not both: such an identifier could be granted without any
    // effect.
    if (definition.commands.empty() && definition.includes.empty()) reader.fail("stands for no command");
    // A scope therefore exists only on identifiers without includes, and a grant's patterns reach
    // just the commands listed in that one definition.
    if (definition.scope && !definition.includes.empty()) reader.fail("a set of identifiers takes no scope");
    for (const std::string& command : definition.commands) {
      if (!valid_command_key(command)) reader.fail("bad command key \"" + command + "\"");
    }
    if (auto read = reader.finish(); !read) return std::unexpected(read.error());
    result.emplace(id, std::move(definition));
  }
  // Runs after all entries are stored, so an identifier may include one that comes later in the
  // file. collect_commands relies on this check for every include it follows.
  for (const auto& [id, definition] : result) {
    for (const std::string& included : definition.includes) {
      if (!result.contains(included)) {
        return shell::fail("permissions.json: " + id + " includes unknown \"" + included + "\"");
      }
    }
  }
  return result;
}

// Every command an identifier stands for, through its includes. `trail` holds the identifiers
// being expanded, to refuse a cycle instead of recursing forever.
shell::Status collect_commands(const Vocabulary& vocabulary, const std::string& id, std::vector<std::string>& trail,
                               std::set<std::string>& commands) {
  // The trail holds the current path only, not all identifiers seen. If a includes b and c, and
  // both include d, then d is expanded twice without an error and the set keeps its commands once;
  // a path a, b, a is refused.
  if (std::find(trail.begin(), trail.end(), id) != trail.end()) {
    return shell::fail("permissions.json: " + id + " includes itself");
  }
  // The identifier must exist, as find() is dereferenced untested: read_grant has checked the
  // first one and read_vocabulary the included ones.
  const Definition& definition = vocabulary.find(id)->second;
  commands.insert(definition.commands.begin(), definition.commands.end());
  trail.push_back(id);
  for (const std::string& included : definition.includes) {
    if (auto ok = collect_commands(vocabulary, included, trail, commands); !ok) return ok;
  }
  // Taken off again so that a sibling include may reach the same identifier. After an error the
  // trail stays as it is, and the caller gives up on it.
  trail.pop_back();
  return {};
}

// Patterns are compared as whole texts; "carpeta-*" is a fixed name here, and no other wildcard is
// understood.
shell::Result<WindowGroup> group_for_pattern(std::string_view pattern) {
  if (pattern == "main") return WindowGroup::Main;
  if (pattern == "carpeta-*") return WindowGroup::Folder;
  return shell::fail("window pattern \"" + std::string(pattern) + "\" names no window group");
}

// One granted identifier of a capability with the scope the capability attaches to it.
struct Grant {
  std::string identifier;
  std::vector<std::string> scope;
};

// A grant is either a plain identifier, which leaves the scope empty, or an object with
// "identifier" and an "allow" list. The plain form is also accepted for an identifier that could
// take a scope.
shell::Result<Grant> read_grant(const Json& entry, const Vocabulary& vocabulary, const std::string& where) {
  Grant grant;
  if (entry.is_string()) {
    grant.identifier = entry.get<std::string>();
  } else {
    shell::ObjectReader reader(entry, where);
    grant.identifier = reader.text("identifier");
    const Json& allow = reader.array("allow");
    if (auto read = reader.finish(); !read) return std::unexpected(read.error());
    auto found = vocabulary.find(grant.identifier);
    if (found == vocabulary.end()) return shell::fail(where + ": unknown permission \"" + grant.identifier + "\"");
    if (!found->second.scope) return shell::fail(where + ": " + grant.identifier + " takes no scope");
    ScopeKind kind = *found->second.scope;
    for (const Json& item : allow) {
      // For a path scope {"path": "/tmp"} passes, while a "url" member or a second member is
      // refused. The pointer is set only after contains() has succeeded, because operator[] on a
      // const object requires the key to exist.
      bool one_member = item.is_object() && item.size() == 1 && item.contains(key_of(kind));
      const Json* pattern = one_member ? &item[key_of(kind)] : nullptr;
      if (!pattern || !pattern->is_string() || !valid_scope_pattern(kind, pattern->get<std::string>())) {
        return shell::fail(where + ": " + grant.identifier + " takes {\"" + key_of(kind) +
                           "\": pattern} entries, not " + item.dump());
      }
      grant.scope.push_back(pattern->get<std::string>());
    }
  }
  // Catches the plain form; the object form has already looked its identifier up.
  if (!vocabulary.contains(grant.identifier)) {
    return shell::fail(where + ": unknown permission \"" + grant.identifier + "\"");
  }
  return grant;
}

}  // namespace

// The prefix alone decides, so any label beginning with "carpeta-" is a folder window, whatever
// follows it.
std::optional<WindowGroup> group_of(std::string_view window_label) {
  if (window_label == "main") return WindowGroup::Main;
  if (window_label.starts_with("carpeta-")) return WindowGroup::Folder;
  return std::nullopt;
}

shell::Result<PermissionTable> PermissionTable::resolve(const Json& vocabulary_json,
                                                        const std::vector<Json>& capabilities) {
  auto vocabulary = read_vocabulary(vocabulary_json);
  if (!vocabulary) return std::unexpected(vocabulary.error());

  PermissionTable table;
  std::set<std::string> capability_ids;
  for (const Json& capability : capabilities) {
    shell::ObjectReader reader(capability, "capability");
    std::string id = reader.text("identifier");
    reader.text("description");
    std::vector<std::string> patterns = reader.texts("windows");
    const Json& permissions = reader.array("permissions");
    if (auto read = reader.finish(); !read) return std::unexpected(read.error());
    std::string where = "capability " + id;
    // insert() reports false in `second` when the identifier is already in the set.
    if (!capability_ids.insert(id).second) return shell::fail(where + ": defined twice");
    if (patterns.empty()) return shell::fail(where + ": names no window");

    std::vector<WindowGroup> groups;
    for (const std::string& pattern : patterns) {
      auto group = group_for_pattern(pattern);
      if (!group) return shell::fail(where + ": " + group.error().message);
      groups.push_back(*group);
    }

    for (std::size_t i = 0; i < permissions.size(); ++i) {
      auto grant = read_grant(permissions[i], *vocabulary, where + ": permissions[" + std::to_string(i) + "]");
      if (!grant) return std::unexpected(grant.error());
      // Both start empty for each grant, so one grant's commands never receive the scope of
      // another.
      std::set<std::string> commands;
      std::vector<std::string> trail;
      if (auto ok = collect_commands(*vocabulary, grant->identifier, trail, commands); !ok) {
        return std::unexpected(ok.error());
      }
      for (WindowGroup group : groups) {
        for (const std::string& command : commands) {
          // operator[] creates the entry even when the grant has no patterns, and that entry is
          // what makes lookup succeed. Creating it only inside the pattern loop would lose every
          // command granted without a scope.
          std::vector<std::string>& scope = table.groups_[static_cast<std::size_t>(group)][command].scope;
          // Scopes of several grants for one command add up in the order they are met: "/a", "/b"
          // and then "/b", "/c" give "/a", "/b", "/c". A group named twice by one capability
          // changes nothing for the same reason.
          for (const std::string& pattern : grant->scope) {
            if (std::find(scope.begin(), scope.end(), pattern) == scope.end()) scope.push_back(pattern);
          }
        }
      }
    }
  }
  return table;
}

// Nothing means the command is not granted to that window; a grant with an empty scope means it
// was granted without patterns. An unknown label gets nothing, whatever the command.
std::optional<CommandGrant> PermissionTable::lookup(std::string_view window_label, std::string_view command_key) const {
  auto group = group_of(window_label);
  if (!group) return std::nullopt;
  const Commands& commands = groups_[static_cast<std::size_t>(*group)];
  auto found = commands.find(command_key);
  if (found == commands.end()) return std::nullopt;
  return found->second;
}

// Counts distinct command keys, since a command granted by several capabilities shares one entry.
std::size_t PermissionTable::command_count(WindowGroup group) const {
  return groups_[static_cast<std::size_t>(group)].size();
}

}  // namespace config
