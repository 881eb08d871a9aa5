// Checking that bytes are UTF-8 text before they are handed on as text unchanged.
#pragma once

#include <string_view>

namespace shell {

/// Whether `bytes` are well-formed UTF-8: no overlong forms, no surrogates, nothing past
/// U+10FFFF, no sequence cut short. NUL is a character like any other.
bool is_valid_utf8(std::string_view bytes);

}  // namespace shell
