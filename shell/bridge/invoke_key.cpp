/*
 * Makes the per-run key from libsodium's random bytes and checks candidate texts against it.
 */
#include "shell/bridge/invoke_key.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace shell {

InvokeKey InvokeKey::generate() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // Two hex digits for each of the 16 bytes and the closing NUL that sodium_bin2hex writes: 33
  // characters.
  std::array<char, 33> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  sodium_memzero(bytes.data(), bytes.size());
  return InvokeKey(std::string(hex.data(), 32));
}

bool InvokeKey::matches(std::string_view candidate) const {
  if (candidate.size() != hex_.size()) return false;
  return sodium_memcmp(candidate.data(), hex_.data(), hex_.size()) == 0;
}

}  // namespace shell
