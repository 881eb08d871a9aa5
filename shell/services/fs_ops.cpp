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
#include <random>
#include <utility>

#include "shell/core/file_descriptor.h"
#include "shell/core/os_error.h"
#include "shell/os/canonical_path.h"

namespace shell::fs_ops {
namespace {

constexpr std::string_view kTemporaryMarker = ".tessaro-tmp-";
constexpr std::size_t kMaxNameBytes = 255;  // NAME_MAX of every Linux file system we meet
constexpr std::size_t kReadChunk = 64 * 1024;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

// Unlinks a file this code created unless the change it belongs to went through.
class CreatedFile {
 public:
  explicit CreatedFile(std::string path) : path_(std::move(path)) {}
  ~CreatedFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;

  const std::string& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// "/a/b" -> {"/a", "b"}, "/b" -> {"/", "b"}.
std::pair<std::string, std::string> split_parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  return {folder, path.substr(slash + 1)};
}

std::string join(const std::string& folder, std::string_view name) {
  return (folder == "/" ? std::string() : folder) + "/" + std::string(name);
}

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
Status sync_folder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return os_error(errno);
  // Some file systems cannot sync a folder and say EINVAL; the data itself is synced by then.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return os_error(errno);
  return {};
}

// Opens a new temporary file beside `name` in `folder`; answers its descriptor and path.
Result<std::pair<int, std::string>> open_temporary(const std::string& folder, std::string_view name, mode_t mode) {
  for (int attempt = 0;; ++attempt) {
    std::string temporary = join(folder, temporary_name(name, random_hex(4)));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return std::pair{fd, std::move(temporary)};
    if (errno != EEXIST || attempt == 8) return os_error(errno);
  }
}

Status write_new_file(const std::string& path, std::string_view bytes) {
  // The bytes go to a temporary first and the name is given only once they are all on disk, so
  // a crash midway leaves at most a hidden temporary, never a note cut short under the name.
  auto [folder, name] = split_parent(path);
  auto opened = open_temporary(folder, name, 0666);
  if (!opened) return std::unexpected(opened.error());
  UniqueFd file(opened->first);
  CreatedFile created(opened->second);
  if (auto done = write_all(file.get(), bytes); !done) return done;
  if (::fsync(file.get()) != 0) return os_error(errno);
  if (auto closed = file.close(); !closed) return closed;
  // Refused with EEXIST when anything took the name meanwhile, a link included.
  if (auto named = rename_no_replace(created.path(), path); !named) return named;
  created.keep();
  return sync_folder(folder);
}

Status write_replacing(const std::string& path, std::string_view bytes) {
  // The link, if the path is one, stays; the file it leads to is the one replaced.
  auto target = canonicalize(path, FinalComponent::Follow);
  if (!target) return std::unexpected(target.error());
  auto [folder, name] = split_parent(*target);

  struct stat existing {};
  bool replacing = ::stat(target->c_str(), &existing) == 0;
  if (!replacing && errno != ENOENT) return os_error(errno);

  // A new file gets 0666 less the umask, like any file the user makes; the mode of a file being
  // replaced is copied below, before any byte is written.
  auto opened = open_temporary(folder, name, replacing ? 0600 : 0666);
  if (!opened) return std::unexpected(opened.error());
  UniqueFd file(opened->first);
  CreatedFile created(opened->second);
  const std::string& temporary = created.path();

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
  if (::rename(temporary.c_str(), target->c_str()) != 0) return os_error(errno);
  created.keep();
  return sync_folder(folder);
}

// Empties the folder open at `folder_fd` (taken over), never leaving it through a link.
Status remove_contents(int folder_fd) {
  DirStream stream(::fdopendir(folder_fd));
  if (!stream) {
    int err = errno;
    ::close(folder_fd);
    return os_error(err);
  }
  int fd = ::dirfd(stream.get());
  // Names first: removing entries while reading the folder may make readdir skip some.
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = ::readdir(stream.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  if (errno != 0) return os_error(errno);

  for (const std::string& name : names) {
    struct stat info {};
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return os_error(errno);
    }
    if (S_ISDIR(info.st_mode)) {
      int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        if (auto emptied = remove_contents(child); !emptied) return emptied;
        if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) return os_error(errno);
        continue;
      }
      // Swapped for a link (ELOOP) or a file (ENOTDIR) since fstatat: unlink that instead.
      if (errno != ELOOP && errno != ENOTDIR) return os_error(errno);
    }
    if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) return os_error(errno);
  }
  return {};
}

}  // namespace

Result<std::vector<DirEntry>> read_dir(const std::string& path, DirWindow window) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  DirStream stream(::fdopendir(fd));
  if (!stream) {
    int err = errno;
    ::close(fd);
    return os_error(err);
  }
  std::vector<DirEntry> entries;
  const std::size_t end =
      window.limit > SIZE_MAX - window.offset ? SIZE_MAX : window.offset + window.limit;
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
    struct stat info {};
    if (::fstatat(::dirfd(stream.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return os_error(errno);
      errno = 0;  // removed while listing: it is no entry any more
      continue;
    }
    entries.push_back({std::string(name), S_ISDIR(info.st_mode), S_ISREG(info.st_mode),
                       S_ISLNK(info.st_mode)});
    errno = 0;
  }
  if (errno != 0) return os_error(errno);
  return entries;
}

Result<std::string> read_bytes(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return os_error(errno);
  std::string bytes;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[kReadChunk];
  for (;;) {
    ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (count == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
}

Status write_bytes(const std::string& path, std::string_view bytes, WriteMode mode) {
  return mode.create_new ? write_new_file(path, bytes) : write_replacing(path, bytes);
}

Status make_dir(const std::string& path, bool recursive) {
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  int err = errno;
  if (!recursive) return os_error(err);
  auto is_folder = [&path] {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  };
  if (err == EEXIST) return is_folder() ? Status{} : os_error(EEXIST);
  if (err != ENOENT) return os_error(err);

  auto [parent, name] = split_parent(path);
  if (parent == path || name.empty()) return os_error(err);
  if (auto made = make_dir(parent, true); !made) return made;
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  err = errno;
  // Someone else made it meanwhile: that is what was asked for.
  if (err == EEXIST && is_folder()) return {};
  return os_error(err);
}

Status remove(const std::string& path, bool recursive) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return os_error(errno);
  if (!S_ISDIR(info.st_mode)) {
    if (::unlink(path.c_str()) != 0) return os_error(errno);
    return {};
  }
  if (recursive) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return os_error(errno);
    if (auto emptied = remove_contents(fd); !emptied) return emptied;
  }
  if (::rmdir(path.c_str()) != 0) return os_error(errno);
  return {};
}

namespace detail {

Status rename_without_noreplace_flag(const std::string& from, const std::string& to) {
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return os_error(errno);
  if (S_ISDIR(info.st_mode)) {
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) return os_error(EEXIST);
    if (errno != ENOENT) return os_error(errno);
    if (::rename(from.c_str(), to.c_str()) != 0) return os_error(errno);
    return {};
  }
  // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, not its target.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return os_error(errno);
  if (::unlink(from.c_str()) != 0) {
    int err = errno;
    ::unlink(to.c_str());  // the entry must end up under one name, and that is the old one
    return os_error(err);
  }
  return {};
}

}  // namespace detail

Status rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return os_error(err);
  // EINVAL is also the answer for moving a folder into itself; the fallback then gets it again.
  return detail::rename_without_noreplace_flag(from, to);
}

Result<bool> exists(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return os_error(errno);
}

Result<EntryStat> lstat(const std::string& path) {
  auto milliseconds = [](std::int64_t seconds, std::uint32_t nanoseconds) {
    return seconds * 1000 + static_cast<std::int64_t>(nanoseconds / 1'000'000);
  };
  EntryStat result;
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS | STATX_BTIME, &info) == 0) {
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
    struct stat old {};  // kernels before 4.11 know no statx and no birth time
    if (::lstat(path.c_str(), &old) != 0) return os_error(errno);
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

std::string temporary_name(std::string_view target_name, std::string_view random) {
  std::size_t budget = kMaxNameBytes - 1 - kTemporaryMarker.size() - random.size();
  std::size_t cut = std::min(budget, target_name.size());
  // Do not end inside a UTF-8 sequence: the shortened name should still read as text.
  while (cut > 0 && cut < target_name.size() &&
         (static_cast<unsigned char>(target_name[cut]) & 0xC0) == 0x80) {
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
  if (random.empty()) return false;
  for (char c : random) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Result<std::unique_ptr<LineReader>> LineReader::open(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return os_error(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return os_error(errno);
  if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
  return std::unique_ptr<LineReader>(new LineReader(std::move(fd)));
}

Result<std::optional<std::string>> LineReader::next() {
  auto too_long = [] {
    return fail("line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
  };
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
