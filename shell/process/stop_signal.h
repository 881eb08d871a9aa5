// Threads that wait on a tool's pipes, ended by their owner. Something that left the tool's
// process group can hold a pipe open after the tool has ended, so a thread that waited for the
// pipe alone might never end; one that also waits for a stop request can always be joined.
#pragma once

#include <stop_token>
#include <thread>
#include <utility>

#include "shell/core/file_descriptor.h"

namespace shell {

/// An event descriptor that a stop request raises, ending every wait on a pipe end.
class StopSignal {
 public:
  /// Throws std::system_error when no event descriptor can be made, as a thread that cannot
  /// start does.
  StopSignal();

  /// Raises the signal: every wait, now or later, returns at once.
  void raise() const noexcept;

  /// Waits until `fd` is ready for `events` (POLLIN or POLLOUT; a hang-up or an error counts
  /// as ready) or the signal is raised. False once the signal is raised, or when the wait fails.
  bool wait(int fd, short events) const;

 private:
  UniqueFd event_;
};

/// Starts `work(const StopSignal&)` on a thread whose stop request, as the std::jthread's
/// destruction makes, raises the signal. The signal is made here, on the calling thread: a
/// failure throws std::system_error like the thread's own start.
template <class Work>
std::jthread start_stoppable(Work work) {
  return std::jthread([signal = StopSignal(), work = std::move(work)](const std::stop_token& stop) mutable {
    std::stop_callback raise_on_stop(stop, [&signal] { signal.raise(); });
    work(std::as_const(signal));
  });
}

}  // namespace shell
