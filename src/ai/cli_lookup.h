// Finding the user's `codex` or `claude` executable without asking the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/ai/environment.h"

namespace tessaro {

/// The folders searched for a tool, in order: the PATH entries, the home folder's
/// ".npm-global/bin", ".local/bin", "bin" and ".codex/bin" (when HOME is set), then
/// "/usr/local/bin", "/usr/bin" and "/bin". Relative and empty entries are left out: they
/// would name a folder that depends on where the program happened to be started.
std::vector<std::string> tool_search_folders(const Environment& environment);

/// The first "folder/name" of the search folders that names an existing file (symbolic links
/// followed; a folder does not count), or none.
std::optional<std::string> find_cli(std::string_view name, const Environment& environment);

}  // namespace tessaro
