// Reading a tool's output with a cap, and writing its input on a thread that can be stopped
// (shell/core/file_descriptor.h writes whole where nothing needs to stop the writer).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/process/stop_signal.h"

namespace shell {

/// What one read of a stream gave: the bytes read (never more than the cap), and whether
/// the reading stopped at a failure rather than at the end of the stream or at the cap.
struct CappedRead {
  std::string bytes;
  bool failed = false;
};

/// Reads `fd` until the end of the stream, a read failure or `limit` bytes, whichever comes
/// first; with a `stop` signal also until it is raised, which counts as a failure. The
/// descriptor is left open: the caller decides when the writer sees it close.
CappedRead read_capped(int fd, std::size_t limit, const StopSignal* stop = nullptr);

/// Writes all of `bytes` to the pipe end `fd` unless `stop` is raised first. The descriptor is
/// made non-blocking (the program's end of the pipe alone), so a reader that stops reading
/// holds the writer only in a wait that the stop ends. False when the writing failed or was
/// stopped; a closed reader is EPIPE, not a signal, since the program ignores SIGPIPE.
bool write_until_stopped(int fd, std::string_view bytes, const StopSignal& stop);

}  // namespace shell
