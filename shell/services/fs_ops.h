// The file operations behind the page's file-system service, on paths that have already been
// canonicalised and admitted. Every failure of the system carries its errno, so that
// Error::describe() ends in "(os error N)"; the message is the system's English error text.
//
// Each operation takes the root of the scope that admitted the path (a canonical folder: the
// path itself or an ancestor of it) and does its work through a descriptor of that root, never by
// the whole name again: a folder swapped for a link between the check and the work makes the
// call fail instead of reaching outside the root (shell/os/beneath.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/core/error.h"
#include "shell/core/file_descriptor.h"

namespace shell::fs_ops {

/// One entry of a folder. The kind is that of the entry itself: a link is neither a file nor a
/// folder, whatever it points to.
struct DirEntry {
  std::string name;
  bool is_directory = false;
  bool is_file = false;
  bool is_symlink = false;
};

/// A stretch of a folder's listing: the entries at positions [offset, offset + limit) of the
/// order the system gives them. Only the entries in the stretch are looked at closely, so a long
/// folder can be read in parts at little cost per part.
struct DirWindow {
  std::size_t offset = 0;
  std::size_t limit = SIZE_MAX;
};

/// The entries of a folder in the order the system gives them, without "." and "..". An entry
/// removed while the folder is read is left out; its position still counts for `window`.
Result<std::vector<DirEntry>> read_dir(const std::string& root, const std::string& path, DirWindow window = {});

/// The whole content of a file (bytes in a string).
Result<std::string> read_bytes(const std::string& root, const std::string& path);

struct WriteMode {
  /// Fail with EEXIST when anything, a dangling link included, already has the name.
  bool create_new = false;
};

/// Writes `bytes` as the file's whole content.
/// With create_new the file is made with O_CREAT | O_EXCL, so of two writers racing for a name
/// only one gets it; should writing then fail, the half-written file is removed again.
/// Otherwise the write is atomic: the bytes go to a temporary file beside the target, are
/// synced, get the target's permission bits (and owner when the process may set it), and are
/// renamed over it; readers see the old content or the new, never a mix, and a failure at any
/// step removes the temporary and leaves the target as it was. When the path is a link, the
/// file it points to is written and the link stays (the page's service hands the link's target
/// here, canonicalised and admitted; a link found at the last name here is refused with ELOOP).
/// Either way, the program's own temporary files in that folder that are older than an hour
/// (leftovers of an interrupted write) are removed first.
Status write_bytes(const std::string& root, const std::string& path, std::string_view bytes, WriteMode mode);

/// Makes a folder (permissions 0777 less the umask). With `recursive`, missing parents are made
/// too and an existing folder is no failure.
Status make_dir(const std::string& root, const std::string& path, bool recursive);

/// Removes a file, a link (never what it points to) or an empty folder; with `recursive` a folder
/// with everything in it. The removal never descends through a link: a link inside the tree is
/// unlinked and what it points to is left alone.
Status remove(const std::string& root, const std::string& path, bool recursive);

/// Renames an entry, never replacing one that exists at `to` (which fails with EEXIST).
/// Uses renameat2(RENAME_NOREPLACE). Where the file system does not know that flag, a file or
/// link is moved by link() and unlink() (link() refuses an existing name atomically), and a folder
/// by rename() after checking that `to` does not exist: rename() can only ever replace an empty
/// folder, so the worst a race can cost is an empty folder.
Status rename_no_replace(const std::string& from_root, const std::string& from, const std::string& to_root,
                         const std::string& to);

namespace detail {
/// The move rename_no_replace falls back to where RENAME_NOREPLACE is unknown (apart for tests).
Status rename_without_noreplace_flag(const std::string& from_root, const std::string& from, const std::string& to_root,
                                     const std::string& to);
}  // namespace detail

/// Whether an entry has this name, without following a final link (a dangling link exists).
/// A missing component or a file in the middle of the path answers false; other failures fail.
Result<bool> exists(const std::string& root, const std::string& path);

/// The facts about an entry itself, not following a final link.
struct EntryStat {
  bool is_file = false;
  bool is_directory = false;
  bool is_symlink = false;
  std::uint64_t size = 0;
  /// Milliseconds since the epoch.
  std::optional<std::int64_t> mtime_ms;
  /// Milliseconds since the epoch; none where the file system does not record it.
  std::optional<std::int64_t> birthtime_ms;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint32_t mode = 0;
  /// No write permission bit set for anyone.
  bool readonly = false;
};

Result<EntryStat> lstat(const std::string& root, const std::string& path);

/// One entry of a folder with what lstat would give of it.
struct StatEntry {
  std::string name;
  EntryStat stat;
};

/// A folder's listing with the facts of every entry, and of the folder that was read.
struct StatListing {
  /// The folder the descriptor holds: what `path` led to, links on the way followed. A caller
  /// that saw the folder earlier tells by its dev and ino whether it read that same folder.
  EntryStat folder;
  std::vector<StatEntry> entries;
};

/// The entries of a folder as read_dir gives them, each with its own facts (a link's, never its
/// target's) taken through the open folder rather than by name from the root again: one call for
/// a whole folder instead of one lstat per entry. An entry removed while the folder is read is
/// left out.
Result<StatListing> read_dir_with_stats(const std::string& root, const std::string& path);

/// The temporary name an atomic write of `target_name` uses, with `random` (a few characters
/// of [0-9a-f]) making it unique: ".<name>.tessaro-tmp-<random>", the name shortened (at a
/// character boundary) so that the whole fits in one file-name component (255 bytes).
std::string temporary_name(std::string_view target_name, std::string_view random);

/// Whether a file name is one of temporary_name's as a write makes it, with the eight digits it
/// draws (a leftover of an interrupted write).
bool is_temporary_name(std::string_view name);

/// How old a temporary file of ours must be before a write into its folder removes it: far longer
/// than any write takes, so a write still running elsewhere keeps its file.
inline constexpr std::int64_t kLeftoverAgeSeconds = 60 * 60;

/// How many levels of folders below its folder remove_old_leftovers_below enters.
inline constexpr int kLeftoverSweepDepth = 64;

/// Removes, from the folder `root` and every folder below it, what a write into each would remove:
/// the temporary files of interrupted writes (is_temporary_name, regular files of this user older
/// than kLeftoverAgeSeconds), so that leftovers go also where nothing is written again. No link is
/// followed, to a file or to a folder, so nothing outside `root` is touched; folders more than
/// kLeftoverSweepDepth levels down are not entered, and what cannot be opened or listed is passed
/// over. Answers how many files were removed.
std::size_t remove_old_leftovers_below(const std::string& root);

/// Hands out the lines of a file one at a time, without their "\n" or "\r\n"; a last line
/// without "\n" counts, an empty end does not. Lines are raw bytes.
class LineReader {
 public:
  /// Longer lines fail instead of being read into memory whole.
  static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

  static Result<std::unique_ptr<LineReader>> open(const std::string& root, const std::string& path);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The next line, or none at the end of the file.
  Result<std::optional<std::string>> next();

 private:
  explicit LineReader(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
  std::string buffer_;
  std::size_t start_ = 0;    // where the next line begins in buffer_
  std::size_t scanned_ = 0;  // buffer_ from start_ up to here holds no "\n"
  bool end_of_file_ = false;
};

}  // namespace shell::fs_ops
