// Standard base64 (RFC 4648, section 4).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

/// The text of `bytes` in the standard alphabet, with "=" padding.
std::string encode_base64(std::string_view bytes);

/// The bytes of a padded base64 text of the standard alphabet; nothing when the text has
/// another character, a length that is not a multiple of four, misplaced padding or
/// non-zero bits after the last byte (so that one byte string has only one accepted text).
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace shell
