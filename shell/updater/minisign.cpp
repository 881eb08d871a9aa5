/*
 * Parses minisign key and signature files into fixed-size structs and verifies Ed25519 signatures
 * with them. The base64 entry points decode once to get the file's text and hand it to the file
 * parsers, which split it into lines and decode the inner base64. Parsing checks only the form;
 * whether a signature holds is decided by check_signature_envelope and verify_signature. The
 * second runs the first before it looks at the message, and so also relies on it to start
 * libsodium.
 */
#include "shell/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ranges>
#include <vector>

#include "shell/core/base64.h"

namespace shell::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The structs in the header spell these sizes as plain numbers, while libsodium takes bare
// pointers. A mismatch would make it read past the arrays, so it must stop the build.
static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_BYTES == 64);

// The lines of a small text file: the final newline may be there or not, and a "\r" before a
// newline is dropped, since a file that passed through a Windows editor still carries the
// same signature.
std::vector<std::string_view> lines_of(std::string_view file) {
  // Only one newline is taken off. "a\nb\n" gives two lines, but "a\nb\n\n" gives a third, empty
  // one, which the exact line counts in the parsers then refuse. An empty file gives one empty
  // line. The views point into the caller's text and must not outlive it.
  if (file.ends_with('\n')) file.remove_suffix(1);
  std::vector<std::string_view> lines;
  while (true) {
    std::size_t newline = file.find('\n');
    std::string_view line = file.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (newline == std::string_view::npos) return lines;
    file.remove_prefix(newline + 1);
  }
}

// Reads N bytes without looking at the length of `from`; callers check the decoded size first.
template <std::size_t N>
void copy_bytes(std::string_view from, std::array<std::uint8_t, N>& to) {
  std::copy_n(reinterpret_cast<const std::uint8_t*>(from.data()), N, to.begin());
}

bool verify_detached(const std::array<std::uint8_t, 64>& signature, std::string_view message,
                     const MinisignPublicKey& key) {
  // libsodium answers 0 for a signature that verifies and -1 for one that does not.
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.key.data()) == 0;
}

}  // namespace

Result<MinisignPublicKey> parse_public_key_file(std::string_view file) {
  auto refuse = [] { return fail("the update key is not a minisign public key"); };
  auto lines = lines_of(file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return refuse();
  auto bytes = decode_base64(lines[1]);
  // 42 is 2 bytes of algorithm, 8 of key id and 32 of key. This check is what keeps the fixed
  // offsets below in range.
  if (!bytes || bytes->size() != 42 || !bytes->starts_with("Ed")) return refuse();
  MinisignPublicKey key;
  copy_bytes(std::string_view(*bytes).substr(2, 8), key.key_id);
  copy_bytes(std::string_view(*bytes).substr(10, 32), key.key);
  return key;
}

// Two layers of base64: this one wraps the whole file, and the key line inside it is base64 again.
Result<MinisignPublicKey> parse_public_key_base64(std::string_view text) {
  auto file = decode_base64(text);
  if (!file) return fail("the update key is not standard base64");
  return parse_public_key_file(*file);
}

Result<MinisignSignature> parse_signature_file(std::string_view file) {
  auto refuse = [] { return fail("the update signature is not a minisign signature"); };
  auto lines = lines_of(file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return refuse();
  }
  auto bytes = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  // 74 is 2 bytes of algorithm, 8 of key id and 64 of signature; the global signature is a bare 64
  // bytes with no header.
  if (!bytes || bytes->size() != 74 || !global || global->size() != 64) return refuse();

  MinisignSignature signature;
  // The two algorithms differ only in the case of the second letter, so the comparison must stay
  // case-sensitive.
  if (bytes->starts_with("Ed")) signature.algorithm = SignatureAlgorithm::Legacy;
  else if (bytes->starts_with("ED")) signature.algorithm = SignatureAlgorithm::Prehashed;
  else return fail("the update signature uses an unknown algorithm");
  copy_bytes(std::string_view(*bytes).substr(2, 8), signature.key_id);
  copy_bytes(std::string_view(*bytes).substr(10, 64), signature.signature);
  // The prefix includes its space, so the comment begins right after it. These exact bytes are
  // signed: trimming or otherwise tidying them would make the global signature fail.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copy_bytes(std::string_view(*global), signature.global_signature);
  return signature;
}

Result<MinisignSignature> parse_signature_base64(std::string_view text) {
  auto file = decode_base64(text);
  if (!file) return fail("the update signature is not standard base64");
  return parse_signature_file(*file);
}

Status check_signature_envelope(const MinisignSignature& signature, const MinisignPublicKey& key) {
  // Repeated calls are fine: sodium_init answers 1 when the library is already running, and only a
  // negative answer is a failure.
  if (sodium_init() < 0) return fail("the signature library could not start");
  // Comparing the ids first gives a wrong key its own message naming both keys, instead of a bare
  // verification failure.
  if (signature.key_id != key.key_id) {
    return fail("the update is signed with key " + key_id_text(signature.key_id) + ", not with the program's key " +
                key_id_text(key.key_id));
  }
  // The 64 raw signature bytes, then the comment, with nothing between them; any other order or a
  // separator would not match what was signed.
  std::string covered(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  covered += signature.trusted_comment;
  if (!verify_detached(signature.global_signature, covered, key)) {
    return fail("the trusted comment of the update signature does not verify");
  }
  return {};
}

Status verify_signature(std::string_view message, const MinisignSignature& signature, const MinisignPublicKey& key) {
  if (auto envelope = check_signature_envelope(signature, key); !envelope) return envelope;
  bool verified = false;
  if (signature.algorithm == SignatureAlgorithm::Legacy) {
    verified = verify_detached(signature.signature, message, key);
  } else {
    // The full 64 bytes are needed. BLAKE2b mixes the output length into its state, so a shorter
    // hash is not a prefix of this one and would not verify. The null key of length 0 asks for the
    // unkeyed hash.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       nullptr, 0);
    verified = verify_detached(signature.signature,
                               std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()), key);
  }
  if (!verified) return fail("the signature of the update does not verify");
  return {};
}

std::string key_id_text(const KeyId& key_id) {
  std::string text;
  // Two hex digits and the terminator snprintf writes.
  char digits[3];
  // The last byte is the most significant, so it is printed first: the bytes 01 02 03 04 05 06 07
  // 08 become "0807060504030201".
  for (std::uint8_t byte : std::views::reverse(key_id)) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    text += digits;
  }
  return text;
}

}  // namespace shell::updater
