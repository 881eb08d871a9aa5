#include "shell/core/os_error.h"

#include <cstring>

namespace shell {

std::string errno_text(int err) {
  // strerrordesc_np needs no buffer and, unlike strerror, ignores the locale.
  const char* text = ::strerrordesc_np(err);
  return text != nullptr ? std::string(text) : "Unknown error " + std::to_string(err);
}

std::unexpected<Error> os_error(int err) { return fail(errno_text(err), err); }

std::unexpected<Error> os_error(std::string_view what, int err) {
  return fail(std::string(what) + ": " + errno_text(err), err);
}

}  // namespace shell
