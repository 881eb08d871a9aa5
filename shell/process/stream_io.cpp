/*
 * Moves bytes over a descriptor in loops that carry on after a partial transfer or an interrupted
 * call, waiting through StopSignal so that a raised stop ends the wait. Reading waits before each
 * read, writing only when the descriptor would block.
 */
#include "shell/process/stream_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace shell {

CappedRead read_capped(int fd, std::size_t limit, const StopSignal* stop) {
  CappedRead read;
  char buffer[16384];
  while (read.bytes.size() < limit) {
    if (stop && !stop->wait(fd, POLLIN)) {
      read.failed = true;
      break;
    }
    // Never asks for more than the limit leaves, so what lies past it stays unread: with a limit
    // of 20000, a full first read of 16384 bytes leaves at most 3616 for the next.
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

bool write_until_stopped(int fd, std::string_view bytes, const StopSignal& stop) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && errno == EAGAIN) {
      if (!stop.wait(fd, POLLOUT)) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace shell
