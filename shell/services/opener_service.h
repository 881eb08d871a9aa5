// Opening files and addresses with the system's handlers, within the window's opener scope.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "shell/core/error.h"
#include "shell/services/open_external.h"
#include "shell/services/shell_service.h"

namespace shell {

/// Hands an admitted address to the system: open_external, or a test's recorder.
using AddressLauncher = std::function<Status(std::string_view address)>;

/// open_url admits an address that its scope matches and that holds no control character, and
/// only while the calling window's user has just pressed something (AppHandle's
/// take_user_activation), so that a page script alone never opens the browser; open_path admits
/// a file inside the scope of its path patterns.
std::unique_ptr<ShellService> make_opener_service(AddressLauncher launch_address = open_external);

}  // namespace shell
