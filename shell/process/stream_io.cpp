#include "shell/process/stream_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace shell {

CappedRead read_capped(int fd, std::size_t limit) {
  CappedRead read;
  char buffer[16384];
  while (read.bytes.size() < limit) {
    std::size_t wanted = std::min(sizeof buffer, limit - read.bytes.size());
    ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read.failed = true;
      break;
    }
    if (got == 0) break;
    read.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return read;
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return fail("could not write to the process", errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace shell
