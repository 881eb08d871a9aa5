// The path scopes that file and open-path commands are checked against.
#pragma once

#include <initializer_list>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/config/permissions.h"

namespace shell {

/// The home folder that "$HOME" patterns stand for, and the application-wide file scope that
/// grows at run time (the notes folders the program allows, the files the dialogs hand out).
/// It starts empty, only grows and is never saved. Safe to use from any thread.
///
/// Callers pass canonical absolute paths; this class does no file I/O. A path whose text is not
/// canonical (relative, or with ".", ".." or empty components) is admitted by nothing, and a
/// folder or file of that form is not added, so a caller's missed canonicalisation fails closed.
class FileScopes {
 public:
  /// `canonical_home` must itself be canonical; when it is not (an unset or relative $HOME),
  /// the "$HOME" patterns admit nothing.
  explicit FileScopes(std::string canonical_home);

  FileScopes(const FileScopes&) = delete;
  FileScopes& operator=(const FileScopes&) = delete;
  FileScopes(FileScopes&&) = delete;
  FileScopes& operator=(FileScopes&&) = delete;

  const std::string& home() const { return home_; }

  /// Adds the folder itself and everything below it. Its name is escaped, so a "*" or "[" in
  /// it is literal.
  void allow_tree(std::string_view folder);
  /// Adds one file (or folder) alone.
  void allow_file(std::string_view file);

  /// Whether the application-wide scope admits the path.
  bool app_scope_admits(std::string_view path) const;
  /// Whether the command's own scope, with "$HOME" expanded, admits the path. The open-path
  /// command uses this alone: the application-wide scope belongs to the file service.
  bool own_scope_admits(const config::CommandGrant& grant, std::string_view path) const;
  /// The file service's check: the command's own scope or the application-wide scope.
  bool admits(const config::CommandGrant& grant, std::string_view path) const;
  /// The root of the scope that admits the path for the file service (of several, the deepest),
  /// or none when admits() says no.
  std::optional<std::string> admitting_root(const config::CommandGrant& grant, std::string_view path) const;
  /// Whether the path is the root of a folder scope (the home folder, a folder allowed with
  /// everything below it, a folder scope of the command) or one of their ancestors.
  bool is_protected(const config::CommandGrant& grant, std::string_view path) const;

 private:
  void add_patterns(std::initializer_list<std::string> patterns);
  std::vector<std::string> expanded_patterns(const config::CommandGrant& grant) const;

  const std::string home_;
  const bool home_usable_;
  mutable std::shared_mutex mutex_;
  std::vector<std::string> app_patterns_;  // guarded by mutex_
};

}  // namespace shell
