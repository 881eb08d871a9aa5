// The update signing key as the deployment gives it.
#pragma once

#include <string_view>

#include "shell/core/error.h"

namespace config {

/// Checks the form of the update public key: 152 characters of standard base64 that decode to
/// a two-line minisign public-key file, an "untrusted comment:" line then the key line, whose
/// key line in turn decodes to the 42 bytes of a minisign Ed25519 key ("Ed", the 8-byte key
/// id, the 32-byte key). A key of any other form could never verify an update.
shell::Status check_updater_pubkey(std::string_view pubkey);

}  // namespace config
