// Opening files and addresses with the system's handlers, within the window's opener scope.
#pragma once

#include <memory>

#include "shell/services/shell_service.h"

namespace shell {

std::unique_ptr<ShellService> make_opener_service();

}  // namespace shell
