// The file-system service as pages call it: scope decisions from the window's grant and the
// application-wide scope, the work itself on the blocking pool.
#pragma once

#include <memory>

#include "shell/services/shell_service.h"

namespace shell {

std::unique_ptr<ShellService> make_fs_service();

}  // namespace shell
