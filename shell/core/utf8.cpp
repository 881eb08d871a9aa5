#include "shell/core/utf8.h"

#include <cstdint>
#include <cstring>

namespace shell {

bool is_valid_utf8(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    // Most of a note is ASCII: eight bytes at a time while none has its high bit set.
    while (end - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      if (word & 0x8080808080808080ull) break;
      at += 8;
    }
    if (at == end) break;
    unsigned char lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // Continuation bytes needed, and the range the first one must lie in: the narrow ranges
    // after E0, ED, F0 and F4 exclude overlong forms, surrogates and code points past U+10FFFF.
    int needed = 0;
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
      return false;
    }
    if (end - at <= needed) return false;
    if (at[1] < low || at[1] > high) return false;
    for (int i = 2; i <= needed; ++i) {
      if (at[i] < 0x80 || at[i] > 0xBF) return false;
    }
    at += needed + 1;
  }
  return true;
}

}  // namespace shell
