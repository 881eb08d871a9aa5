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

}  // namespace shell
