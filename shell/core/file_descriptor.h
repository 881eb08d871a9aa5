// One owned file descriptor, closed when its owner goes, and whole writes to a descriptor.
#pragma once

#include <unistd.h>

#include <string_view>
#include <utility>

#include "shell/core/error.h"

namespace shell {

/// Owns a file descriptor (or none, -1). Moving hands the descriptor over; copying is refused
/// so that no descriptor is ever closed twice.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

  /// Closes now and says how that went: closing is where some file systems (NFS) report a
  /// failed write, so whoever wrote through the descriptor checks it. EINTR counts as closed.
  /// The failure carries the errno, with the system's text as its message.
  Status close();

 private:
  int fd_ = -1;
};

/// Writes all of `bytes`, going on after interrupted and partial writes. A failure carries the
/// errno, with the system's text as its message; a closed reader is EPIPE, not a signal, since
/// the program ignores SIGPIPE.
Status write_all(int fd, std::string_view bytes);

}  // namespace shell
