#include "shell/updater/executable_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "shell/core/file_descriptor.h"
#include "shell/core/os_error.h"

namespace shell::updater {
namespace {

// The temporary is ours from mkostemp on; unless kept, it goes again on every way out.
class TemporaryName {
 public:
  explicit TemporaryName(std::string path) : path_(std::move(path)) {}
  ~TemporaryName() {
    if (!kept_) ::unlink(path_.c_str());
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  const std::string& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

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

  std::string pattern = folder + (folder == "/" ? "" : "/") + "." + name + ".update-XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    return os_error("could not make a temporary file in " + folder, err);
  }
  TemporaryName temporary(std::move(pattern));
  UniqueFd file(fd);

  if (auto written = write_all(file.get(), bytes); !written) {
    return os_error("could not write the new program file", written.error().os_errno);
  }
  if (::fchmod(file.get(), 0755) != 0) return os_error("could not make the new program file executable", errno);
  if (::fsync(file.get()) != 0) return os_error("could not sync the new program file", errno);
  if (auto closed = file.close(); !closed) {
    return os_error("could not write the new program file", closed.error().os_errno);
  }
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    int err = errno;
    return os_error("could not put the new program file in place of " + target, err);
  }
  temporary.keep();

  // The rename is only durable once the folder is synced. The new file is in place by now, so
  // a folder that cannot be synced (EINVAL on some file systems) is no reason to fail.
  if (UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder_fd) {
    (void)::fsync(folder_fd.get());
  }
  return {};
}

}  // namespace shell::updater
