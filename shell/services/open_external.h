// Hands an address or a file to the system's default handler, without a shell in between.
#pragma once

#include <string_view>

#include "shell/core/error.h"

namespace shell {

Status open_external(std::string_view address);
Status open_path_external(std::string_view path);

}  // namespace shell
