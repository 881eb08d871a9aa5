#include "shell/core/utf8.h"

#include <cstdint>
#include <cstring>

namespace shell {

Utf8Step utf8_step(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (lead < 0x80) return {1, true};
  // Continuation bytes needed, and the range the first one must lie in: the narrow ranges
  // after E0, ED, F0 and F4 exclude overlong forms, surrogates and code points past U+10FFFF.
  std::size_t needed = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead == 0xE0) {
    needed = 2, low = 0xA0;
  } else if (lead == 0xED) {
    needed = 2, high = 0x9F;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    needed = 2;
  } else if (lead == 0xF0) {
    needed = 3, low = 0x90;
  } else if (lead == 0xF4) {
    needed = 3, high = 0x8F;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    needed = 3;
  } else {
    return {1, false};  // C0, C1, F5..FF, or a stray continuation byte
  }
  std::size_t taken = 1;
  while (taken <= needed && taken < rest.size()) {
    const auto next = static_cast<unsigned char>(rest[taken]);
    if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
    ++taken;
  }
  return {taken, taken == needed + 1};
}

bool is_ascii(std::string_view bytes) {
  std::size_t at = 0;
  for (; bytes.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; at < bytes.size(); ++at) {
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) return false;
  }
  return true;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Most of a note is ASCII: eight bytes at a time while none has its high bit set.
    while (bytes.size() - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, sizeof word);
      if (word & 0x8080808080808080ull) break;
      at += 8;
    }
    if (at == bytes.size()) break;
    const Utf8Step step = utf8_step(bytes.substr(at));
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

}  // namespace shell
