// What a sign-in tool's output lines tell: the sign-in address, and a refused code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

struct LoginProgress {
  /// The last sign-in address seen; empty until one is seen; at most 2,048 bytes.
  std::string login_url;
  /// The tool said the last code was wrong; cleared each time a code is handed over.
  bool code_rejected = false;
};

inline constexpr std::size_t kLoginUrlLimit = 2048;

/// Applies one output line to the progress: a new address of at most 2,048 bytes replaces
/// the old one; a refused code sets the mark.
void apply_login_line(LoginProgress& progress, std::string_view line);

}  // namespace tessaro
