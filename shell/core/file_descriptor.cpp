/*
 * Closes descriptors with the outcome reported and writes byte ranges out whole.
 */
#include "shell/core/file_descriptor.h"

#include <cerrno>

#include "shell/core/os_error.h"

namespace shell {

Status UniqueFd::close() {
  // release() empties the owner first, so its destructor cannot close the number again.
  if (::close(release()) != 0 && errno != EINTR) return os_error(errno);
  return {};
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace shell
