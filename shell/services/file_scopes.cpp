/*
 * Decides which paths a command may use by matching them against two pattern lists: the grant's
 * own, with "$HOME" expanded at each check, and an application-wide one filled by allow_tree and
 * allow_file. The mutex guards only the second list; the home fields are const and are read
 * without it.
 */
#include "shell/services/file_scopes.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "shell/services/scope_pattern.h"

namespace shell {

// home_ is declared before home_usable_, so the check reads the stored string and not the
// moved-from parameter.
FileScopes::FileScopes(std::string canonical_home)
    : home_(std::move(canonical_home)), home_usable_(is_canonical_absolute_path(home_)) {}

void FileScopes::add_patterns(std::initializer_list<std::string> patterns) {
  // One exclusive lock spans search and insertion, so two threads adding the same pattern cannot
  // both miss it.
  std::unique_lock lock(mutex_);
  for (const std::string& pattern : patterns) {
    // The same folder is allowed again on every visit; keep the list from growing with repeats.
    if (std::find(app_patterns_.begin(), app_patterns_.end(), pattern) == app_patterns_.end()) {
      app_patterns_.push_back(pattern);
    }
  }
}

void FileScopes::allow_tree(std::string_view folder) {
  if (!is_canonical_absolute_path(folder)) return;
  std::string exact = escape_pattern(folder);
  std::string below = folder == "/" ? "/**" : exact + "/**";
  add_patterns({std::move(exact), std::move(below)});
}

void FileScopes::allow_file(std::string_view file) {
  if (!is_canonical_absolute_path(file)) return;
  add_patterns({escape_pattern(file)});
}

bool FileScopes::app_scope_admits(std::string_view path) const {
  if (!is_canonical_absolute_path(path)) return false;
  std::shared_lock lock(mutex_);
  return std::any_of(app_patterns_.begin(), app_patterns_.end(),
                     [&](const std::string& pattern) { return path_pattern_matches(pattern, path); });
}

bool FileScopes::own_scope_admits(const config::CommandGrant& grant, std::string_view path) const {
  if (!is_canonical_absolute_path(path)) return false;
  return std::any_of(grant.scope.begin(), grant.scope.end(), [&](const std::string& pattern) {
    if (pattern.starts_with("$HOME") && !home_usable_) return false;
    return path_pattern_matches(expand_home(pattern, home_), path);
  });
}

bool FileScopes::admits(const config::CommandGrant& grant, std::string_view path) const {
  return own_scope_admits(grant, path) || app_scope_admits(path);
}

std::vector<std::string> FileScopes::expanded_patterns(const config::CommandGrant& grant) const {
  std::vector<std::string> patterns;
  for (const std::string& pattern : grant.scope) {
    if (pattern.starts_with("$HOME") && !home_usable_) continue;
    patterns.push_back(expand_home(pattern, home_));
  }
  // Locked only for the copy; callers then match against their own snapshot.
  std::shared_lock lock(mutex_);
  patterns.insert(patterns.end(), app_patterns_.begin(), app_patterns_.end());
  return patterns;
}

std::optional<std::string> FileScopes::admitting_root(const config::CommandGrant& grant, std::string_view path) const {
  if (!is_canonical_absolute_path(path)) return std::nullopt;
  std::optional<std::string> deepest;
  for (const std::string& pattern : expanded_patterns(grant)) {
    if (!path_pattern_matches(pattern, path)) continue;
    std::string folder = pattern_root(pattern).folder;
    // Length stands for depth: "/home/a/notes" beats "/home/a". On a tie the earlier pattern
    // stays, so the grant's own goes first.
    if (!deepest || folder.size() > deepest->size()) deepest = std::move(folder);
  }
  return deepest;
}

bool FileScopes::is_protected(const config::CommandGrant& grant, std::string_view path) const {
  // True is the refusing answer here, the reverse of the admitting checks.
  if (!is_canonical_absolute_path(path)) return true;
  auto at_or_below = [&](std::string_view root) {
    // The slash test stops partial names: for root "/home/a/notes", path "/home/a" counts as an
    // ancestor, but "/home/a/no" does not, since the next character is "t". "/" needs its own case
    // because its slash is already part of the prefix.
    return root == path || path == "/" ||
           (root.starts_with(path) && root.size() > path.size() && root[path.size()] == '/');
  };
  if (home_usable_ && at_or_below(home_)) return true;
  for (const std::string& pattern : expanded_patterns(grant)) {
    PatternRoot root = pattern_root(pattern);
    // Patterns without a wildcard are passed over, so a file allowed alone is not protected by its
    // own pattern.
    if (root.has_wildcard && at_or_below(root.folder)) return true;
  }
  return false;
}

}  // namespace shell
