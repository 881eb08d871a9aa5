// The file-system service as pages call it: scope decisions from the window's grant and the
// application-wide scope, the work itself on a runtime worker. Its open line readers are
// resources that "plugin:resources|close" releases.
#pragma once

#include <memory>
#include <utility>

#include "shell/services/shell_service.h"

namespace shell {

/// The "fs" service and the "resources" service that shares its open readers.
std::pair<std::unique_ptr<ShellService>, std::unique_ptr<ShellService>> make_fs_services();

}  // namespace shell
