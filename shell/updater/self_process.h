// The running program as the updater needs it: its file, its arguments, and starting it again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/core/error.h"

namespace shell::updater {

/// The file this process runs (/proc/self/exe). Refused when that file has been removed or
/// replaced since the start ("… (deleted)"): there is then no installed file to update.
Result<std::string> running_executable();

/// The "… (deleted)" test of running_executable, on a link text.
Result<std::string> executable_from_link(std::string_view link_text);

/// The arguments this process was started with, argv[0] first (/proc/self/cmdline).
Result<std::vector<std::string>> process_arguments();

/// Replaces this process with the program at `path`, with `arguments` as its argv and the same
/// environment. Answers only when that fails.
///
/// The path must be the installed file's, not /proc/self/exe: after an update has been renamed
/// into place, /proc/self/exe still leads to the old, unlinked image, and executing it would
/// start the old version again.
Error relaunch(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace shell::updater
