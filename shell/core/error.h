// Errors as values: every fallible operation of the shell answers a Result.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace shell {

/// A failure with the text the caller may show, and the errno it came from (0 when none).
struct Error {
  std::string message;
  int os_errno = 0;

  /// The message followed by " (os error N)" when an errno is known, as the page expects
  /// for operating-system failures of the file service.
  std::string describe() const {
    if (os_errno == 0) return message;
    return message + " (os error " + std::to_string(os_errno) + ")";
  }
};

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message, int os_errno = 0) {
  return std::unexpected(Error{std::move(message), os_errno});
}

}  // namespace shell
