#include "shell/updater/executable_swap.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "shell/core/file_descriptor.h"
#include "shell/core/os_error.h"
#include "shell/os/beneath.h"

namespace shell::updater {
namespace {

// The temporary is ours from its creation on; unless kept, it goes again on every way out.
class TemporaryName {
 public:
  TemporaryName(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  ~TemporaryName() {
    if (!kept_) ::unlinkat(folder_, name_.c_str(), 0);
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  const std::string& name() const { return name_; }
  void keep() { kept_ = true; }

 private:
  int folder_;
  std::string name_;
  bool kept_ = false;
};

std::string random_suffix() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned char raw[8] = {};
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    std::random_device device;
    for (unsigned char& c : raw) c = static_cast<unsigned char>(device());
  }
  std::string suffix;
  for (unsigned char c : raw) suffix.push_back(kDigits[c % 36]);
  return suffix;
}

}  // namespace

Status replace_executable(const std::string& target, std::string_view bytes) {
  std::size_t slash = target.rfind('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return fail("\"" + target + "\" names no file");
  std::string folder = slash == 0 ? "/" : target.substr(0, slash);
  std::string name = target.substr(slash + 1);

  // Said plainly up front: a program installed where its user may not write (a system
  // folder) is updated by whoever installed it there, not by itself.
  if (::access(folder.c_str(), W_OK) != 0) {
    int err = errno;
    return os_error("cannot install the update: the folder " + folder + " is not writable", err);
  }

  // Every step goes through the folder's descriptor, so the new file and the rename stay in the
  // folder that was checked even if a link takes its name meanwhile.
  auto held = open_folder_exactly(folder, false);
  if (!held) return os_error("could not open the folder " + folder, held.error().os_errno);
  int folder_fd = held->get();
  int fd = -1;
  std::string temporary_name;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary_name = "." + name + ".update-" + random_suffix();
    fd = ::openat(folder_fd, temporary_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || attempt == 8)) {
      int err = errno;
      return os_error("could not make a temporary file in " + folder, err);
    }
  }
  TemporaryName temporary(folder_fd, std::move(temporary_name));
  UniqueFd file(fd);

  if (auto written = write_all(file.get(), bytes); !written) {
    return os_error("could not write the new program file", written.error().os_errno);
  }
  if (::fchmod(file.get(), 0755) != 0) return os_error("could not make the new program file executable", errno);
  if (::fsync(file.get()) != 0) return os_error("could not sync the new program file", errno);
  if (auto closed = file.close(); !closed) {
    return os_error("could not write the new program file", closed.error().os_errno);
  }
  if (::renameat(folder_fd, temporary.name().c_str(), folder_fd, name.c_str()) != 0) {
    int err = errno;
    return os_error("could not put the new program file in place of " + target, err);
  }
  temporary.keep();

  // The rename is only durable once the folder is synced. The new file is in place by now, so
  // a folder that cannot be synced (EINVAL on some file systems) is no reason to fail.
  (void)::fsync(folder_fd);
  return {};
}

}  // namespace shell::updater
