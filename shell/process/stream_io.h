// Reading a tool's output with a cap (shell/core/file_descriptor.h writes its input whole).
#pragma once

#include <cstddef>
#include <string>

namespace shell {

/// What one read of a stream gave: the bytes read (never more than the cap), and whether
/// the reading stopped at a failure rather than at the end of the stream or at the cap.
struct CappedRead {
  std::string bytes;
  bool failed = false;
};

/// Reads `fd` until the end of the stream, a read failure or `limit` bytes, whichever comes
/// first. The descriptor is left open: the caller decides when the writer sees it close.
CappedRead read_capped(int fd, std::size_t limit);

}  // namespace shell
