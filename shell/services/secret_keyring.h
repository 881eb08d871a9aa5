// The secrets in the desktop's Secret Service (GNOME Keyring, KWallet, ...) through libsecret,
// as items of a schema named after the program, told apart by their attribute "key".
#pragma once

#include <memory>
#include <string>

#include "shell/services/secret_store.h"

namespace shell {

/// The Secret Service of the session bus when one answers and has a default collection to keep
/// items in; nothing otherwise (no bus, no service, or a keyring that would first have to ask
/// the user to make one). Blocks on D-Bus: call it off the main thread.
std::unique_ptr<SecretStore> open_secret_keyring(std::string schema_name);

}  // namespace shell
