// The page's file-system service ("plugin:fs|<command>"): reads the JSON arguments, brings
// every path into canonical form, asks the caller's scope whether that form is admitted, and
// only then touches the disk. Answers are values; nothing here throws.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"
#include "shell/core/json.h"
#include "shell/services/fs_ops.h"

namespace shell {

/// The calling window's scopes as the file service asks them.
struct ScopeCheck {
  /// The root of a scope that admits the canonical path (a canonical folder: the path itself or
  /// an ancestor of it), or none when no scope does. The work is done through that root.
  std::function<std::optional<std::string>(std::string_view canonical_path)> root_of;
  /// Whether the canonical path is the root of a scope or holds one: such a path is never removed
  /// or renamed, whatever the patterns admit.
  std::function<bool(std::string_view canonical_path)> is_protected;
};

/// Bytes as UTF-8 text: each ill-formed sequence becomes U+FFFD, one per maximal subpart
/// (Unicode 15, 3.9 "U+FFFD Substitution of Maximal Subparts", as the WHATWG decoder does).
std::string decode_utf8_lossy(std::string_view bytes);

class FsService {
 public:
  FsService() = default;
  FsService(const FsService&) = delete;
  FsService& operator=(const FsService&) = delete;

  /// Runs one command: `command` is the part after "plugin:fs|", `args` the page's record.
  /// Commands: read_dir, read_text_file, read_file, write_text_file, write_file, mkdir, remove,
  /// rename, exists, lstat, read_text_file_lines, read_text_file_lines_next. read_dir takes one
  /// "path", or "paths" for several folders at once (answered one {"entries"} or {"error"} each).
  /// With "details" true it lists whole folders only, each answered {"entries", "folder"}: every
  /// entry carries lstat's fields beside its name, and "folder" is the lstat form of the folder
  /// that was read.
  /// Errors: "forbidden path: <path as sent>" when `admits` refuses, or when remove or rename
  /// names a protected path (then with the reason after the path); an argument error naming
  /// the key; "<system text> (os error N)" (via Error::describe()) for a system failure;
  /// "unknown file command: <command>". Safe to call from several threads at once.
  Result<Json> call(std::string_view command, const Json& args, const ScopeCheck& admits);

  /// Releases an open line reader before its end was read ("plugin:resources|close").
  /// False when no reader has this id.
  bool close_resource(std::uint64_t rid);

 private:
  struct OpenLines {
    std::unique_ptr<fs_ops::LineReader> reader;
    bool at_start = true;  // a byte-order mark is dropped from the first line only
  };

  Result<Json> open_lines(const Json& args, const ScopeCheck& admits);
  Result<Json> next_line(const Json& args);

  std::mutex mutex_;
  std::map<std::uint64_t, OpenLines> readers_;
  std::uint64_t next_rid_ = 1;
};

}  // namespace shell
