// Ed25519 signatures in minisign's file formats, checked with libsodium.
//
// A public-key file is an "untrusted comment:" line, then the base64 of "Ed", the 8-byte key id
// and the 32-byte key. A signature file is an "untrusted comment:" line; the base64 of the
// algorithm ("Ed" signs the bytes themselves, "ED" signs their BLAKE2b-512 hash), the key id and
// the 64-byte signature; a "trusted comment: " line; and the base64 of the global signature,
// made over the signature followed by the trusted comment's text, so that the comment cannot be
// swapped between signatures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace shell::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class SignatureAlgorithm { Legacy, Prehashed };

struct MinisignSignature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

/// The text of a public-key file. A final newline is optional; "\r" before a newline is dropped.
Result<MinisignPublicKey> parse_public_key_file(std::string_view file);
/// The form the configuration and the manifest carry: the whole file in standard base64.
Result<MinisignPublicKey> parse_public_key_base64(std::string_view text);

/// The text of a signature file (four lines; same line rules as the key file).
Result<MinisignSignature> parse_signature_file(std::string_view file);
Result<MinisignSignature> parse_signature_base64(std::string_view text);

/// What can be checked before the signed bytes are at hand: the key id is the trusted key's
/// and the global signature over the trusted comment verifies with it.
Status check_signature_envelope(const MinisignSignature& signature, const MinisignPublicKey& key);

/// The envelope, then the signature over `message` (or over its BLAKE2b-512 hash for "ED").
Status verify_signature(std::string_view message, const MinisignSignature& signature, const MinisignPublicKey& key);

/// A key id as minisign names it in its comment lines: the 8 bytes read as a little-endian
/// number, in upper-case hex (here always 16 digits, leading zeros kept).
std::string key_id_text(const KeyId& key_id);

}  // namespace shell::updater
