// The shell's own services that every page has: application information, events, paths,
// windows, process restart, and the font families the computer lacks.
#pragma once

#include <memory>

#include "shell/services/shell_service.h"

namespace shell {

std::unique_ptr<ShellService> make_app_info_service();
std::unique_ptr<ShellService> make_event_service();
std::unique_ptr<ShellService> make_path_service();
std::unique_ptr<ShellService> make_window_service();
std::unique_ptr<ShellService> make_process_service();
std::unique_ptr<ShellService> make_font_service();

}  // namespace shell
