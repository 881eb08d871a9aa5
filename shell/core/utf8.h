// Reading bytes as UTF-8: checking that they are text before they are handed on unchanged, and
// stepping over one character at a time where bad sequences are replaced.
#pragma once

#include <cstddef>
#include <string_view>

namespace shell {

/// One step over the start of a text: the bytes of its first character when they form a
/// well-formed sequence; otherwise the bytes up to the one that broke it (at least one), which
/// a reader replaces as a whole before starting afresh at the breaking byte.
struct Utf8Step {
  std::size_t length;
  bool valid;
};

/// The step over the first character of `rest`, which must not be empty.
Utf8Step utf8_step(std::string_view rest);

/// Whether every byte is ASCII (below 0x80).
bool is_ascii(std::string_view bytes);

/// Whether `bytes` are well-formed UTF-8: no overlong forms, no surrogates, nothing past
/// U+10FFFF, no sequence cut short. NUL is a character like any other.
bool is_valid_utf8(std::string_view bytes);

}  // namespace shell
