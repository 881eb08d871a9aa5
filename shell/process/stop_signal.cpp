#include "shell/process/stop_signal.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace shell {

StopSignal::StopSignal() : event_(::eventfd(0, EFD_CLOEXEC)) {
  if (!event_) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void StopSignal::raise() const noexcept {
  const std::uint64_t one = 1;
  // Fails only when the counter is full, and then it is raised already.
  (void)::write(event_.get(), &one, sizeof one);
}

bool StopSignal::wait(int fd, short events) const {
  pollfd watched[2] = {{fd, events, 0}, {event_.get(), POLLIN, 0}};
  for (;;) {
    int ready = ::poll(watched, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    // A stop wins over a ready pipe: the owner no longer wants what it would give.
    if (watched[1].revents != 0) return false;
    if (watched[0].revents != 0) return true;
  }
}

}  // namespace shell
