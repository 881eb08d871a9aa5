// Putting a verified program file in place of the installed one.
#pragma once

#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace shell::updater {

/// Replaces the file at `target` with `bytes`, atomically: the bytes go to a fresh temporary
/// file beside it (".<name>.update-XXXXXX"), are synced and made mode 0755, and one rename puts
/// them in place; the folder is synced after. Anyone who starts the program meanwhile gets the
/// old file or the new one, never a mix. A folder the process may not write to is refused
/// before anything is made; a failure at any later step removes the temporary and leaves the
/// target as it was.
Status replace_executable(const std::string& target, std::string_view bytes);

}  // namespace shell::updater
