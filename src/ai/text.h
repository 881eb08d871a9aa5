// Text rules shared by the AI tools' code: UTF-8 checks and cuts, ASCII lower case, Unicode
// white space.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

/// One decoded character and the bytes it took; none for an invalid or cut-off sequence.
struct DecodedChar {
  char32_t value;
  std::size_t length;
};
std::optional<DecodedChar> decode_char(std::string_view text, std::size_t at);

bool is_valid_utf8(std::string_view bytes);

/// The bytes as text, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// The largest length at or below `limit` that does not split a character of valid `text`.
std::size_t char_boundary_at_or_below(std::string_view text, std::size_t limit);

/// ASCII capitals A to Z turned into small letters; every other byte unchanged.
std::string ascii_lower(std::string_view text);

/// The Unicode White_Space property (tab to carriage return, space, U+0085, U+00A0, ...).
bool is_white_space(char32_t c);

/// `text` without white space at either end. `text` is valid UTF-8.
std::string_view trim_white_space(std::string_view text);

/// Whether `text` holds a character that is not white space.
bool has_non_white_space(std::string_view text);

/// The first `count` characters of valid `text` (all of it when shorter).
std::string_view first_chars(std::string_view text, std::size_t count);

/// The UTF-8 encoding of one character.
std::string encode_char(char32_t c);

}  // namespace tessaro
