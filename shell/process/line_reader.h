// Reading a tool's output line by line with a bounded line length.
#pragma once

#include <cstddef>
#include <string>

#include "shell/process/stop_signal.h"

namespace shell {

/// Splits a stream into lines at line feeds; a carriage return just before a line feed
/// belongs to the break. A line longer than `max_line` bytes is skipped whole (up to its line
/// feed) rather than held in memory, so a tool cannot make the reader grow without bound.
/// With a `stop` signal, its raising ends the reading as a failure.
class LineReader {
 public:
  enum class Next { Line, End, Failed };

  LineReader(int fd, std::size_t buffer_size, std::size_t max_line, const StopSignal* stop = nullptr);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The next line in `line`, or the end of the stream (a last line without a line feed is
  /// still a line), or a read failure.
  Next next(std::string& line);

 private:
  bool fill();

  int fd_;
  const StopSignal* stop_;
  std::string buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::size_t max_line_;
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace shell
