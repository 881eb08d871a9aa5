/*
 * Serves lines out of a fixed buffer: next() searches the unread window between start_ and end_
 * for a line feed, and calls fill() only once that window is empty, since fill() overwrites the
 * buffer from its beginning. A line that spans several reads is gathered piece by piece in the
 * caller's string. The end and failure flags stay set, so no read follows either.
 */
#include "shell/process/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell {

LineReader::LineReader(int fd, std::size_t buffer_size, std::size_t max_line, const StopSignal* stop)
    : fd_(fd), stop_(stop), buffer_(buffer_size, '\0'), max_line_(max_line) {}

bool LineReader::fill() {
  if (at_end_ || failed_) return false;
  for (;;) {
    if (stop_ && !stop_->wait(fd_, POLLIN)) {
      failed_ = true;
      return false;
    }
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    if (got == 0) at_end_ = true;
    if (got <= 0) return false;
    start_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }
}

LineReader::Next LineReader::next(std::string& line) {
  line.clear();
  bool overlong = false;
  for (;;) {
    if (start_ == end_ && !fill()) {
      if (failed_) return Next::Failed;
      if (!overlong && !line.empty()) return Next::Line;
      return Next::End;
    }
    const char* from = buffer_.data() + start_;
    std::size_t available = end_ - start_;
    const void* feed = std::memchr(from, '\n', available);
    std::size_t piece = feed ? static_cast<const char*>(feed) - from : available;
    // With a limit of 10, 6 bytes held and a piece of 5 make 11: the held part is dropped and the
    // rest is only passed over.
    if (!overlong && line.size() + piece > max_line_) {
      overlong = true;
      line.clear();
    }
    if (!overlong) line.append(from, piece);
    start_ += piece + (feed ? 1 : 0);
    if (!feed) continue;
    if (overlong) {
      overlong = false;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Next::Line;
  }
}

}  // namespace shell
