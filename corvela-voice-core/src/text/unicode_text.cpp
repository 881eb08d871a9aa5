/*
 * Decodes UTF-8 one character at a time and builds validation, repair and trimming on that single
 * decoder. The three loops advance by the decoded length, which is at least 1 even for ill-formed
 * input, so they come to an end. decode_at() needs a position inside the text.
 */
#include "text/unicode_text.h"

#include <cstddef>
#include <cstdint>

namespace corvela_voice_core {
namespace {

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;  ///< bytes taken: the character, or the maximal ill-formed subpart
  bool valid = false;
};

bool in(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// Table 3-7 of the Unicode standard: the well-formed byte sequences.
Decoded decode_at(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  // The second byte's range is narrowed below: after E0 and F0 to shut out overlong forms, after
  // ED surrogates, and after F4 values above U+10FFFF.
  unsigned char second_low = 0x80, second_high = 0xBF;
  char32_t value = 0;
  if (in(lead, 0xC2, 0xDF)) {
    length = 2, value = lead & 0x1F;
  } else if (in(lead, 0xE0, 0xEF)) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in(lead, 0xF0, 0xF4)) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or F5 and above cannot start a character, so it is taken
    // alone.
    return {0, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return {0, i, false};
    const unsigned char next = byte(i);
    const bool fits = i == 1 ? in(next, second_low, second_high) : in(next, 0x80, 0xBF);
    // The byte that does not fit is left for the next call: E2 82 41 gives an ill-formed part of
    // length 2, then the letter "A".
    if (!fits) return {0, i, false};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length, true};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded d = decode_at(bytes, at);
    if (!d.valid) return false;
    at += d.length;
  }
  return true;
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  // A first estimate only, since one bad byte grows to the three bytes of U+FFFD.
  out.reserve(out.size() + bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded d = decode_at(bytes, at);
    if (d.valid) out.append(bytes.substr(at, d.length));
    else out.append("\xEF\xBF\xBD");
    at += d.length;
  }
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  // `begin` at text.size() means that nothing but white space has been seen. For "  a b " begin
  // ends at 2 and end at 5, which keeps the inner space.
  std::size_t begin = text.size(), end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decode_at(text, at);
    if (!d.valid || !is_white_space(d.code_point)) {
      if (begin == text.size()) begin = at;
      end = at + d.length;
    }
    at += d.length;
  }
  if (begin == text.size()) return text.substr(0, 0);
  // The result is a view into the caller's text and must not outlive it.
  return text.substr(begin, end - begin);
}

bool has_non_whitespace(std::string_view text) { return !trim_unicode_whitespace(text).empty(); }

}  // namespace corvela_voice_core
