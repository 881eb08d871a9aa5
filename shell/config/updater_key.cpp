/*
 * Checks the shape of the update public key by peeling off two layers of base64, the outer one
 * giving a two-line file and the inner one the key bytes; no signature is verified here.
 */
#include "shell/config/updater_key.h"

#include <string>

#include "shell/core/base64.h"

namespace config {

shell::Status check_updater_pubkey(std::string_view pubkey) {
  auto refuse = [](const std::string& why) { return shell::fail("updaterPubkey: " + why); };
  if (pubkey.size() != 152) return refuse("must be 152 characters long");
  auto file = shell::decode_base64(pubkey);
  if (!file) return refuse("is not standard base64");

  std::string_view lines(*file);
  // Dropping one final newline first lets "a\nb\n" and "a\nb" both count as two lines.
  if (lines.ends_with('\n')) lines.remove_suffix(1);
  std::size_t newline = lines.find('\n');
  if (newline == std::string_view::npos || lines.find('\n', newline + 1) != std::string_view::npos) {
    return refuse("must hold two lines");
  }
  if (!lines.substr(0, newline).starts_with("untrusted comment:")) {
    return refuse("the first line must be an untrusted comment");
  }
  auto key = shell::decode_base64(lines.substr(newline + 1));
  if (!key || key->size() != 42 || !key->starts_with("Ed")) {
    return refuse("the second line must be a minisign Ed25519 public key");
  }
  return {};
}

}  // namespace config
