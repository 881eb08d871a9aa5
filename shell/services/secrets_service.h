// The page's secret storage, "plugin:secrets": get {key} -> text or null, set {key, value},
// remove {key}, for the cloud login's two keys only. The store is picked once per process, on
// the first call: the desktop's Secret Service when one answers, else a file in the program's
// data folder that only the user may read.
#pragma once

#include <functional>
#include <memory>

#include "shell/services/secret_store.h"
#include "shell/services/shell_service.h"

namespace shell {

/// Opens the store, given the program's identifier; a failure is answered to every call.
using SecretStoreOpener = std::function<Result<std::unique_ptr<SecretStore>>(const std::string& identifier)>;

/// The Secret Service when one answers, else the file "secrets.json" in the data folder.
Result<std::unique_ptr<SecretStore>> open_desktop_secret_store(const std::string& identifier);

std::unique_ptr<ShellService> make_secrets_service(SecretStoreOpener open = open_desktop_secret_store);

}  // namespace shell
