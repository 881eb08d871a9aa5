#include "shell/os/trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/core/file_descriptor.h"
#include "shell/core/os_error.h"
#include "shell/core/path.h"
#include "shell/os/beneath.h"
#include "shell/os/known_folders.h"

namespace shell {
namespace {

// Enough for any real clash of names; a trash that has this many entries of one name is broken.
constexpr int kMaxNameAttempts = 1000;

bool is_unreserved(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

// The trash's folders are private to the user, as the specification asks of the home trash.
Status make_private_folders(const std::string& folder) {
  std::string built;
  for (std::string_view part : path_components(folder)) {
    if (part == "/") {
      built = "/";
      continue;
    }
    if (built.size() > 1) built.push_back('/');
    built.append(part);
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
      int err = errno;
      return os_error("mkdir " + built, err);
    }
  }
  return {};
}

// Writes the whole info file to the descriptor of a name just claimed, and makes it durable
// before the entry moves, so that a crash never leaves a trashed entry without its info.
Status fill_info_file(UniqueFd file, std::string_view text) {
  if (auto written = write_all(file.get(), text); !written) return os_error("write", written.error().os_errno);
  if (::fsync(file.get()) != 0) return os_error("fsync", errno);
  if (auto closed = file.close(); !closed) return os_error("close", closed.error().os_errno);
  return {};
}

std::string candidate_name(const std::string& name, int attempt) {
  return attempt == 1 ? name : name + "." + std::to_string(attempt);
}

std::string parent_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The device of the folder, or of its nearest existing ancestor while it does not exist yet.
Result<dev_t> device_of_nearest(std::string path) {
  for (;;) {
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0) return info.st_dev;
    if (errno != ENOENT || path == "/") return os_error("stat " + path, errno);
    path = parent_of(path);
  }
}

// The mount point of the file system `device` that holds the canonical folder `folder`: the
// highest of the folder and its ancestors still on that device.
std::string mount_point_of(const std::string& folder, dev_t device) {
  std::string top = folder;
  std::string candidate = folder;
  while (candidate != "/") {
    candidate = parent_of(candidate);
    struct stat info{};
    if (::stat(candidate.c_str(), &info) != 0 || info.st_dev != device) break;
    top = candidate;
  }
  return top;
}

// The folder `name` inside `folder`, made 0700 when missing, entered without following a link.
Result<UniqueFd> private_subfolder(int folder, const std::string& name) {
  if (::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST) return os_error("mkdir " + name, errno);
  int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return os_error("open " + name, errno);
  return UniqueFd(fd);
}

// A trash folder of a volume must be the user's own, whoever made it.
Result<UniqueFd> owned_subfolder(int folder, const std::string& name) {
  auto sub = private_subfolder(folder, name);
  if (!sub) return sub;
  struct stat info{};
  if (::fstat(sub->get(), &info) != 0) return os_error("stat " + name, errno);
  if (info.st_uid != ::geteuid()) return fail("the trash folder " + name + " is not the user's", EPERM);
  return sub;
}

// The volume's trash under `topdir`: $topdir/.Trash/$uid when .Trash is a real folder (not a
// link) with the sticky bit and that user folder can be used, else $topdir/.Trash-$uid.
Result<UniqueFd> volume_trash(const std::string& topdir) {
  auto top = open_folder_exactly(topdir);
  if (!top) return std::unexpected(top.error());
  const std::string uid = std::to_string(::geteuid());
  struct stat shared{};
  if (::fstatat(top->get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
      (shared.st_mode & S_ISVTX) != 0) {
    int fd = ::openat(top->get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      UniqueFd shared_trash(fd);
      if (auto own = owned_subfolder(shared_trash.get(), uid)) return own;
    }
  }
  return owned_subfolder(top->get(), ".Trash-" + uid);
}

// The home trash, made (0700 at each missing level) and opened by its path: the user's own
// data folder, whatever links lead there.
Result<UniqueFd> home_trash_at(const std::string& folder) {
  if (auto made = make_private_folders(folder); !made) return std::unexpected(made.error());
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_error("open " + folder, errno);
  return UniqueFd(fd);
}

}  // namespace

Result<std::string> home_trash_folder() {
  auto data = data_home();
  if (!data) return std::unexpected(data.error());
  return *data + "/Trash";
}

std::string escape_trash_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(path.size());
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '/' || is_unreserved(byte)) {
      escaped.push_back(c);
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[byte >> 4]);
      escaped.push_back(kHex[byte & 0xF]);
    }
  }
  return escaped;
}

std::string trash_info_text(std::string_view original_path, std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char date[32] = {};
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + escape_trash_path(original_path) + "\nDeletionDate=" + date + "\n";
}

Status move_to_trash(const std::string& root, const std::string& entry, const std::string& home_trash) {
  auto parts = path_components(entry);
  if (!is_absolute_path(entry) || parts.size() < 2) return fail("not an entry that can be trashed: " + entry);
  auto place = hold_entry(root, entry);
  if (!place) return std::unexpected(place.error());
  const std::string& name = place->name;
  struct stat own{};
  if (::fstatat(place->folder.get(), name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
    return os_error("stat " + entry, errno);
  }

  auto home_device = device_of_nearest(home_trash);
  if (!home_device) return std::unexpected(home_device.error());
  Result<UniqueFd> trash_folder = fail("no trash");
  std::string recorded_path;
  if (own.st_dev == *home_device) {
    trash_folder = home_trash_at(home_trash);
    recorded_path = entry;
  } else {
    std::string topdir = mount_point_of(parent_of(entry), own.st_dev);
    trash_folder = volume_trash(topdir);
    recorded_path = *relative_below(topdir, entry);
  }
  if (!trash_folder) return std::unexpected(trash_folder.error());
  auto info_folder = private_subfolder(trash_folder->get(), "info");
  if (!info_folder) return std::unexpected(info_folder.error());
  auto files_folder = private_subfolder(trash_folder->get(), "files");
  if (!files_folder) return std::unexpected(files_folder.error());

  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    std::string trashed = candidate_name(name, attempt);
    std::string info_name = trashed + ".trashinfo";
    // The info file claims the name: whoever creates it first owns files/NAME.
    UniqueFd info(
        ::openat(info_folder->get(), info_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!info) {
      int err = errno;
      if (err == EEXIST) continue;
      return os_error("open info/" + info_name, err);
    }
    if (auto filled = fill_info_file(std::move(info), trash_info_text(recorded_path, std::time(nullptr))); !filled) {
      ::unlinkat(info_folder->get(), info_name.c_str(), 0);
      return filled;
    }
    // One rename, never over an existing entry: a file left in files/ without its info file
    // is still someone's trashed data.
    if (::renameat2(place->folder.get(), name.c_str(), files_folder->get(), trashed.c_str(), RENAME_NOREPLACE) == 0) {
      (void)::fsync(files_folder->get());
      return {};
    }
    int err = errno;
    ::unlinkat(info_folder->get(), info_name.c_str(), 0);
    if (err == EEXIST) continue;
    return os_error("rename " + entry, err);
  }
  return fail("no free name in the trash for " + name, EEXIST);
}

}  // namespace shell
