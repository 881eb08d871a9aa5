#include "shell/services/fs_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>

#include "shell/core/file_descriptor.h"
#include "shell/core/os_error.h"
#include "shell/os/beneath.h"

namespace shell::fs_ops {
namespace {

constexpr std::string_view kTemporaryMarker = ".tessaro-tmp-";
constexpr std::size_t kTemporaryRandomBytes = 4;  // written as eight hexadecimal digits
constexpr std::size_t kMaxNameBytes = 255;  // NAME_MAX of every Linux file system we meet
constexpr std::size_t kReadChunk = 64 * 1024;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

// Unlinks a file this code created unless the change it belongs to went through.
class CreatedFile {
 public:
  CreatedFile(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  ~CreatedFile() {
    if (!kept_) ::unlinkat(folder_, name_.c_str(), 0);
  }
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;

  void keep() { kept_ = true; }

 private:
  int folder_;
  std::string name_;
  bool kept_ = false;
};

std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (::getrandom(raw.data(), raw.size(), 0) != static_cast<ssize_t>(raw.size())) {
    std::random_device device;
    for (char& c : raw) c = static_cast<char>(device());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : raw) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 0x0f]);
  }
  return hex;
}

// A rename or a new name is only durable once the folder holding it is synced.
Status sync_folder(int folder) {
  // Some file systems cannot sync a folder and say EINVAL; the data itself is synced by then.
  if (::fsync(folder) != 0 && errno != EINVAL) return os_error(errno);
  return {};
}

// The entries of the folder open at `folder` (which this takes over), without "." and "..".
Result<std::vector<std::string>> names_in(int folder) {
  DirStream stream(::fdopendir(folder));
  if (!stream) {
    int err = errno;
    ::close(folder);
    return os_error(err);
  }
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = ::readdir(stream.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  if (errno != 0) return os_error(errno);
  return names;
}

// Removes the entry `name` of the folder when it is a temporary file an interrupted write of this
// program left, old enough that no write can still be using it: only a regular file of this user
// under our own name pattern goes. Answers whether it went.
bool remove_if_old_leftover(int folder, const std::string& name, std::time_t now) {
  if (!is_temporary_name(name)) return false;
  struct stat info{};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
  if (now - info.st_mtim.tv_sec < kLeftoverAgeSeconds) return false;
  return ::unlinkat(folder, name.c_str(), 0) == 0;
}

// The old leftovers of interrupted writes in the folder go; anything the sweep cannot read is
// simply left.
void remove_old_leftovers(int folder) {
  int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  auto names = names_in(listing);
  if (!names) return;
  std::time_t now = std::time(nullptr);
  for (const std::string& name : *names) remove_if_old_leftover(folder, name, now);
}

// remove_old_leftovers in the folder open at `folder` and, to the depth left, in the folders
// below it. One descriptor is held per level: a folder's listing is read whole and closed before
// the folders in it are entered.
std::size_t remove_old_leftovers_in_tree(int folder, int depth_left, std::time_t now) {
  int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return 0;
  DirStream stream(::fdopendir(listing));
  if (!stream) {
    ::close(listing);
    return 0;
  }
  std::size_t removed = 0;
  std::vector<std::string> folders;
  while (dirent* entry = ::readdir(stream.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (remove_if_old_leftover(folder, name, now)) ++removed;
    else if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) folders.push_back(std::move(name));
  }
  stream.reset();
  if (depth_left == 0) return removed;
  for (const std::string& name : folders) {
    // O_NOFOLLOW: a link to a folder is not entered, so the sweep stays below its root.
    UniqueFd below(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (below) removed += remove_old_leftovers_in_tree(below.get(), depth_left - 1, now);
  }
  return removed;
}

// The move without RENAME_NOREPLACE, between held folders: a folder is renamed after a check
// that the name is free; anything else is linked under the new name and unlinked from the old.
Status move_without_noreplace_at(int from_folder, const char* from_name, int to_folder, const char* to_name) {
  struct stat info{};
  if (::fstatat(from_folder, from_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return os_error(errno);
  if (S_ISDIR(info.st_mode)) {
    struct stat existing{};
    if (::fstatat(to_folder, to_name, &existing, AT_SYMLINK_NOFOLLOW) == 0) return os_error(EEXIST);
    if (errno != ENOENT) return os_error(errno);
    if (::renameat(from_folder, from_name, to_folder, to_name) != 0) return os_error(errno);
    return {};
  }
  // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, not its target.
  if (::linkat(from_folder, from_name, to_folder, to_name, 0) != 0) return os_error(errno);
  if (::unlinkat(from_folder, from_name, 0) != 0) {
    int err = errno;
    ::unlinkat(to_folder, to_name, 0);  // the entry must end up under one name, and that is the old one
    return os_error(err);
  }
  return {};
}

// renameat2 with RENAME_NOREPLACE between held folders, falling back where the flag is unknown.
Status rename_no_replace_at(int from_folder, const std::string& from_name, int to_folder, const std::string& to_name) {
  if (::renameat2(from_folder, from_name.c_str(), to_folder, to_name.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return os_error(err);
  return move_without_noreplace_at(from_folder, from_name.c_str(), to_folder, to_name.c_str());
}

// Opens a new temporary file beside `name` in the folder open at `folder`; answers its
// descriptor and its name there.
Result<std::pair<UniqueFd, std::string>> open_temporary(int folder, std::string_view name, mode_t mode) {
  for (int attempt = 0;; ++attempt) {
    std::string temporary = temporary_name(name, random_hex(kTemporaryRandomBytes));
    int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return std::pair{UniqueFd(fd), std::move(temporary)};
    if (errno != EEXIST || attempt == 8) return os_error(errno);
  }
}

Status write_new_file(const std::string& root, const std::string& path, std::string_view bytes) {
  // The bytes go to a temporary first and the name is given only once they are all on disk, so
  // a crash midway leaves at most a hidden temporary, never a note cut short under the name.
  auto place = hold_entry(root, path);
  if (!place) return std::unexpected(place.error());
  int folder = place->folder.get();
  remove_old_leftovers(folder);
  auto opened = open_temporary(folder, place->name, 0666);
  if (!opened) return std::unexpected(opened.error());
  UniqueFd file = std::move(opened->first);
  const std::string temporary = std::move(opened->second);
  CreatedFile created(folder, temporary);
  if (auto done = write_all(file.get(), bytes); !done) return done;
  if (::fsync(file.get()) != 0) return os_error(errno);
  if (auto closed = file.close(); !closed) return closed;
  // Within the held folder, never by path; refused with EEXIST when anything took the name
  // meanwhile, a link included.
  if (auto named = rename_no_replace_at(folder, temporary, folder, place->name); !named) return named;
  created.keep();
  return sync_folder(folder);
}

Status write_replacing(const std::string& root, const std::string& path, std::string_view bytes) {
  auto place = hold_entry(root, path);
  if (!place) return std::unexpected(place.error());
  int folder = place->folder.get();
  const std::string& name = place->name;
  remove_old_leftovers(folder);

  struct stat existing{};
  bool replacing = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replacing && errno != ENOENT) return os_error(errno);
  // The path is a link's target already; a link here now was put in after the check.
  if (replacing && S_ISLNK(existing.st_mode)) return os_error(ELOOP);
  if (replacing && S_ISDIR(existing.st_mode)) return os_error(EISDIR);

  // A new file gets 0666 less the umask, like any file the user makes; the mode of a file being
  // replaced is copied below, before any byte is written.
  auto opened = open_temporary(folder, name, replacing ? 0600 : 0666);
  if (!opened) return std::unexpected(opened.error());
  UniqueFd file = std::move(opened->first);
  const std::string temporary = std::move(opened->second);
  CreatedFile created(folder, temporary);

  if (replacing) {
    // Owner first: changing it clears set-id bits that fchmod then puts back. Only a privileged
    // process may give a file away; for any other the file simply stays its own.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      (void)::fchown(file.get(), existing.st_uid, existing.st_gid);
    }
    if (::fchmod(file.get(), existing.st_mode & 07777) != 0) return os_error(errno);
  }
  if (auto done = write_all(file.get(), bytes); !done) return done;
  if (::fsync(file.get()) != 0) return os_error(errno);
  if (auto closed = file.close(); !closed) return closed;
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return os_error(errno);
  created.keep();
  return sync_folder(folder);
}

// Empties the folder open at `folder_fd` (taken over), never leaving it through a link.
Status remove_contents(int folder_fd) {
  int fd = ::dup(folder_fd);
  if (fd < 0) {
    int err = errno;
    ::close(folder_fd);
    return os_error(err);
  }
  UniqueFd folder(folder_fd);
  // Names first: removing entries while reading the folder may make readdir skip some.
  auto names = names_in(fd);
  if (!names) return std::unexpected(names.error());

  for (const std::string& name : *names) {
    struct stat info{};
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return os_error(errno);
    }
    if (S_ISDIR(info.st_mode)) {
      int child = ::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        if (auto emptied = remove_contents(child); !emptied) return emptied;
        if (::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) != 0) return os_error(errno);
        continue;
      }
      // Swapped for a link (ELOOP) or a file (ENOTDIR) since fstatat: unlink that instead.
      if (errno != ELOOP && errno != ENOTDIR) return os_error(errno);
    }
    if (::unlinkat(folder.get(), name.c_str(), 0) != 0 && errno != ENOENT) return os_error(errno);
  }
  return {};
}

// The folder at `path`, or what it leads to, opened beneath `root` for reading.
Result<UniqueFd> open_below_root(const std::string& root, const std::string& path, int flags) {
  auto relative = relative_below(root, path);
  if (!relative) return fail("not below its scope's root: " + path, EXDEV);
  if (relative->empty() && path != "/") {
    // The root itself, which may be one file granted alone: reached by its name from its parent,
    // the parent held by its own text as any root is.
    auto place = hold_entry(root, path);
    if (!place) return std::unexpected(place.error());
    return open_beneath(place->folder.get(), place->name, flags);
  }
  auto base = open_folder_exactly(root);
  if (!base) return std::unexpected(base.error());
  return open_beneath(base->get(), *relative, flags);
}

// The facts of `name` in the folder open at `folder`, as lstat gives them with
// AT_SYMLINK_NOFOLLOW, or of `folder` itself with AT_EMPTY_PATH and an empty name.
Result<EntryStat> stat_at(int folder, const char* name, int flags) {
  auto milliseconds = [](std::int64_t seconds, std::uint32_t nanoseconds) {
    return seconds * 1000 + static_cast<std::int64_t>(nanoseconds / 1'000'000);
  };
  EntryStat result;
  struct statx info{};
  if (::statx(folder, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) == 0) {
    result.is_file = S_ISREG(info.stx_mode);
    result.is_directory = S_ISDIR(info.stx_mode);
    result.is_symlink = S_ISLNK(info.stx_mode);
    result.size = info.stx_size;
    result.mtime_ms = milliseconds(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    if (info.stx_mask & STATX_BTIME) {
      result.birthtime_ms = milliseconds(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    }
    result.dev = ::makedev(info.stx_dev_major, info.stx_dev_minor);
    result.ino = info.stx_ino;
    result.mode = info.stx_mode;
  } else {
    if (errno != ENOSYS) return os_error(errno);
    struct stat old{};  // kernels before 4.11 know no statx and no birth time
    if (::fstatat(folder, name, &old, flags) != 0) return os_error(errno);
    result.is_file = S_ISREG(old.st_mode);
    result.is_directory = S_ISDIR(old.st_mode);
    result.is_symlink = S_ISLNK(old.st_mode);
    result.size = static_cast<std::uint64_t>(old.st_size);
    result.mtime_ms = milliseconds(old.st_mtim.tv_sec, static_cast<std::uint32_t>(old.st_mtim.tv_nsec));
    result.dev = old.st_dev;
    result.ino = old.st_ino;
    result.mode = old.st_mode;
  }
  result.readonly = (result.mode & 0222) == 0;
  return result;
}

}  // namespace

Result<std::vector<DirEntry>> read_dir(const std::string& root, const std::string& path, DirWindow window) {
  auto opened = open_below_root(root, path, O_RDONLY | O_DIRECTORY);
  if (!opened) return std::unexpected(opened.error());
  int fd = opened->release();
  DirStream stream(::fdopendir(fd));
  if (!stream) {
    int err = errno;
    ::close(fd);
    return os_error(err);
  }
  std::vector<DirEntry> entries;
  const std::size_t end = window.limit > SIZE_MAX - window.offset ? SIZE_MAX : window.offset + window.limit;
  std::size_t position = 0;
  errno = 0;
  while (dirent* entry = ::readdir(stream.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      errno = 0;
      continue;
    }
    const std::size_t at = position++;
    if (at < window.offset) {
      errno = 0;
      continue;
    }
    if (at >= end) break;
    // The folder's own record of the type, as lstat would give it, where the file system keeps
    // one: a folder of thousands of notes then costs no call per entry.
    mode_t type = DTTOIF(entry->d_type);
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info{};
      if (::fstatat(::dirfd(stream.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return os_error(errno);
        errno = 0;  // removed while listing: it is no entry any more
        continue;
      }
      type = info.st_mode;
    }
    entries.push_back({std::string(name), S_ISDIR(type), S_ISREG(type), S_ISLNK(type)});
    errno = 0;
  }
  if (errno != 0) return os_error(errno);
  return entries;
}

Result<std::string> read_bytes(const std::string& root, const std::string& path) {
  auto fd = open_below_root(root, path, O_RDONLY);
  if (!fd) return std::unexpected(fd.error());
  std::string bytes;
  struct stat info{};
  if (::fstat(fd->get(), &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[kReadChunk];
  for (;;) {
    ssize_t count = ::read(fd->get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (count == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
}

Status write_bytes(const std::string& root, const std::string& path, std::string_view bytes, WriteMode mode) {
  return mode.create_new ? write_new_file(root, path, bytes) : write_replacing(root, path, bytes);
}

Status make_dir(const std::string& root, const std::string& path, bool recursive) {
  auto relative = relative_below(root, path);
  if (!relative) return fail("not below its scope's root: " + path, EXDEV);
  if (!recursive || relative->empty()) {
    auto place = hold_entry(root, path);
    if (!place) return std::unexpected(place.error());
    if (::mkdirat(place->folder.get(), place->name.c_str(), 0777) == 0) return {};
    int err = errno;
    if (!recursive) return os_error(err);
    struct stat info{};
    if (err == EEXIST && ::fstatat(place->folder.get(), place->name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode)) {
      return {};
    }
    return os_error(err);
  }
  // One level at a time from the root, each made (or found) and then entered without following
  // a link, so the chain cannot be led outside while it is built.
  auto base = open_folder_exactly(root);
  if (!base) return std::unexpected(base.error());
  UniqueFd current = std::move(*base);
  std::string_view rest = *relative;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string name(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return os_error(errno);
    int next = ::openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // A file (or anything but a folder) holds the name.
      if (errno == ENOTDIR) return os_error(rest.empty() ? EEXIST : ENOTDIR);
      return os_error(errno);
    }
    current.reset(next);
  }
  return {};
}

Status remove(const std::string& root, const std::string& path, bool recursive) {
  auto place = hold_entry(root, path);
  if (!place) return std::unexpected(place.error());
  int folder = place->folder.get();
  const char* name = place->name.c_str();
  struct stat info{};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return os_error(errno);
  if (!S_ISDIR(info.st_mode)) {
    if (::unlinkat(folder, name, 0) != 0) return os_error(errno);
    return {};
  }
  if (recursive) {
    int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return os_error(errno);
    if (auto emptied = remove_contents(fd); !emptied) return emptied;
  }
  if (::unlinkat(folder, name, AT_REMOVEDIR) != 0) return os_error(errno);
  return {};
}

namespace detail {

Status rename_without_noreplace_flag(const std::string& from_root, const std::string& from, const std::string& to_root,
                                     const std::string& to) {
  auto source = hold_entry(from_root, from);
  if (!source) return std::unexpected(source.error());
  auto target = hold_entry(to_root, to);
  if (!target) return std::unexpected(target.error());
  return move_without_noreplace_at(source->folder.get(), source->name.c_str(), target->folder.get(),
                                   target->name.c_str());
}

}  // namespace detail

Status rename_no_replace(const std::string& from_root, const std::string& from, const std::string& to_root,
                         const std::string& to) {
  auto source = hold_entry(from_root, from);
  if (!source) return std::unexpected(source.error());
  auto target = hold_entry(to_root, to);
  if (!target) return std::unexpected(target.error());
  // EINVAL is also the answer for moving a folder into itself; the fallback then gets it again.
  return rename_no_replace_at(source->folder.get(), source->name, target->folder.get(), target->name);
}

Result<bool> exists(const std::string& root, const std::string& path) {
  auto place = hold_entry(root, path);
  if (!place) {
    int err = place.error().os_errno;
    if (err == ENOENT || err == ENOTDIR) return false;
    return std::unexpected(place.error());
  }
  struct stat info{};
  if (::fstatat(place->folder.get(), place->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return os_error(errno);
}

Result<EntryStat> lstat(const std::string& root, const std::string& path) {
  auto place = hold_entry(root, path);
  if (!place) return std::unexpected(place.error());
  return stat_at(place->folder.get(), place->name.c_str(), AT_SYMLINK_NOFOLLOW);
}

Result<StatListing> read_dir_with_stats(const std::string& root, const std::string& path) {
  auto opened = open_below_root(root, path, O_RDONLY | O_DIRECTORY);
  if (!opened) return std::unexpected(opened.error());
  StatListing listing;
  auto folder = stat_at(opened->get(), "", AT_EMPTY_PATH);
  if (!folder) return std::unexpected(folder.error());
  listing.folder = *folder;
  int fd = opened->release();
  DirStream stream(::fdopendir(fd));
  if (!stream) {
    int err = errno;
    ::close(fd);
    return os_error(err);
  }
  errno = 0;
  while (dirent* entry = ::readdir(stream.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      errno = 0;
      continue;
    }
    auto stat = stat_at(::dirfd(stream.get()), entry->d_name, AT_SYMLINK_NOFOLLOW);
    if (!stat) {
      if (stat.error().os_errno != ENOENT) return std::unexpected(stat.error());
      errno = 0;  // removed while listing: it is no entry any more
      continue;
    }
    listing.entries.push_back({std::string(name), *stat});
    errno = 0;
  }
  if (errno != 0) return os_error(errno);
  return listing;
}

std::string temporary_name(std::string_view target_name, std::string_view random) {
  std::size_t budget = kMaxNameBytes - 1 - kTemporaryMarker.size() - random.size();
  std::size_t cut = std::min(budget, target_name.size());
  // Do not end inside a UTF-8 sequence: the shortened name should still read as text.
  while (cut > 0 && cut < target_name.size() && (static_cast<unsigned char>(target_name[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  std::string name = ".";
  name += target_name.substr(0, cut);
  name += kTemporaryMarker;
  name += random;
  return name;
}

bool is_temporary_name(std::string_view name) {
  std::size_t marker = name.rfind(kTemporaryMarker);
  if (!name.starts_with('.') || marker == std::string_view::npos || marker == 0) return false;
  std::string_view random = name.substr(marker + kTemporaryMarker.size());
  if (random.size() != 2 * kTemporaryRandomBytes) return false;
  for (char c : random) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::size_t remove_old_leftovers_below(const std::string& root) {
  UniqueFd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return 0;
  return remove_old_leftovers_in_tree(folder.get(), kLeftoverSweepDepth, std::time(nullptr));
}

Result<std::unique_ptr<LineReader>> LineReader::open(const std::string& root, const std::string& path) {
  auto opened = open_below_root(root, path, O_RDONLY);
  if (!opened) return std::unexpected(opened.error());
  UniqueFd fd = std::move(*opened);
  struct stat info{};
  if (::fstat(fd.get(), &info) != 0) return os_error(errno);
  if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
  return std::unique_ptr<LineReader>(new LineReader(std::move(fd)));
}

Result<std::optional<std::string>> LineReader::next() {
  auto too_long = [] { return fail("line is longer than " + std::to_string(kMaxLineBytes) + " bytes"); };
  auto finish = [&](std::string line) -> Result<std::optional<std::string>> {
    if (line.size() > kMaxLineBytes) return too_long();
    return line;
  };
  for (;;) {
    std::size_t newline = buffer_.find('\n', scanned_);
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(start_, newline - start_);
      start_ = scanned_ = newline + 1;
      if (line.ends_with('\r')) line.pop_back();
      return finish(std::move(line));
    }
    scanned_ = buffer_.size();
    // One byte over the limit may still be the "\r" of a "\r\n".
    if (scanned_ - start_ > kMaxLineBytes + 1) return too_long();
    if (end_of_file_) {
      if (start_ == buffer_.size()) return std::optional<std::string>();
      std::string line = buffer_.substr(start_);
      start_ = scanned_ = buffer_.size();
      return finish(std::move(line));
    }
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
    char chunk[kReadChunk];
    ssize_t count = ::read(fd_.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (count == 0) end_of_file_ = true;
    buffer_.append(chunk, static_cast<std::size_t>(count));
  }
}

}  // namespace shell::fs_ops
