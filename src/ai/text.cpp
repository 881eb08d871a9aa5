/*
 * Decodes UTF-8 one character at a time and builds the checks, cuts and trimming on that step. The
 * decoder decides what is valid; callers advance by the length it reports, and those that go on
 * past broken input step over a single byte. The trimming and cutting functions return views into
 * the caller's text, which must outlive them.
 */
#include "src/ai/text.h"

namespace tessaro {

std::optional<DecodedChar> decode_char(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (at >= text.size()) return std::nullopt;
  unsigned char lead = byte(at);
  if (lead < 0x80) return DecodedChar{lead, 1};
  std::size_t length;
  char32_t value;
  char32_t smallest;
  // C0 and C1 could only start overlong forms, and 80 to BF only continue a character, so none of
  // them may lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  // Tested before the loop reads on, so a sequence cut off by the end of the text gives none.
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each further byte adds six low bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29, which is
    // U+00E9.
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return DecodedChar{value, length};
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    auto decoded = decode_char(bytes, at);
    if (!decoded) return false;
    at += decoded->length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (auto decoded = decode_char(bytes, at)) {
      text.append(bytes.substr(at, decoded->length));
      at += decoded->length;
    } else {
      text.append("\xEF\xBF\xBD");
      // Moving one byte keeps a valid character that follows a broken lead; a cut-off E2 82 at the
      // end becomes two replacement marks.
      ++at;
    }
  }
  return text;
}

std::size_t char_boundary_at_or_below(std::string_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  std::size_t at = limit;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  // For C3 A9 and a limit of 1, the byte at 1 is a continuation, so the cut moves back to 0.
  return at;
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    // Bytes of multi-byte characters are all 0x80 or above, so UTF-8 stays intact and the length
    // is unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto decoded = decode_char(text, begin);
    if (!decoded || !is_white_space(decoded->value)) break;
    begin += decoded->length;
  }
  std::size_t end = begin;
  // The end moves only past characters that are not white space, so inner gaps stay: " a b " gives
  // begin 1, end 4. Blank text leaves both equal.
  for (std::size_t at = begin; at < text.size();) {
    auto decoded = decode_char(text, at);
    std::size_t length = decoded ? decoded->length : 1;
    if (!decoded || !is_white_space(decoded->value)) end = at + length;
    at += length;
  }
  return text.substr(begin, end - begin);
}

bool has_non_white_space(std::string_view text) { return !trim_white_space(text).empty(); }

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
    auto decoded = decode_char(text, at);
    at += decoded ? decoded->length : 1;
  }
  return text.substr(0, at);
}

std::string encode_char(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace tessaro
