#include "shell/os/trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/core/file_descriptor.h"
#include "shell/core/os_error.h"
#include "shell/core/path.h"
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

Status move_to_trash(const std::string& entry, const std::string& trash_folder) {
  auto parts = path_components(entry);
  if (!is_absolute_path(entry) || parts.size() < 2) return fail("not an entry that can be trashed: " + entry);
  std::string name(parts.back());

  const std::string info_folder = trash_folder + "/info";
  const std::string files_folder = trash_folder + "/files";
  for (const std::string& folder : {trash_folder, info_folder, files_folder}) {
    if (auto made = make_private_folders(folder); !made) return made;
  }

  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    std::string trashed = candidate_name(name, attempt);
    std::string info_file = info_folder + "/" + trashed + ".trashinfo";
    // The info file claims the name: whoever creates it first owns files/NAME.
    UniqueFd info(::open(info_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!info) {
      int err = errno;
      if (err == EEXIST) continue;
      return os_error("open " + info_file, err);
    }
    if (auto filled = fill_info_file(std::move(info), trash_info_text(entry, std::time(nullptr))); !filled) {
      ::unlink(info_file.c_str());
      return filled;
    }
    // One rename, never over an existing entry: a file left in files/ without its info file
    // is still someone's trashed data.
    std::string target = files_folder + "/" + trashed;
    if (::renameat2(AT_FDCWD, entry.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
    int err = errno;
    ::unlink(info_file.c_str());
    if (err == EEXIST) continue;
    return os_error("rename " + entry, err);
  }
  return fail("no free name in the trash for " + name, EEXIST);
}

}  // namespace shell
