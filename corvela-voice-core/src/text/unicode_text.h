// UTF-8 helpers for texts that come from outside (settings, the page, the speech engine).
#pragma once

#include <string>
#include <string_view>

namespace corvela_voice_core {

/// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

/// Appends `bytes` to `out`, each maximal ill-formed subsequence replaced by U+FFFD
/// (the "substitution of maximal subparts" practice of Unicode chapter 3).
void append_utf8_lossy(std::string& out, std::string_view bytes);

/// The text without the characters of the Unicode White_Space property at either end.
/// The input must be valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

/// Whether the text holds at least one character that is not Unicode white space.
bool has_non_whitespace(std::string_view text);

}  // namespace corvela_voice_core
