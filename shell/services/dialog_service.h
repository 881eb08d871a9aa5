// Native message, open and save dialogs for the page.
#pragma once

#include <memory>

#include "shell/services/shell_service.h"

namespace shell {

std::unique_ptr<ShellService> make_dialog_service();

}  // namespace shell
