// Start-up, the run-event hook and the set-up hook of the program.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/config/app_config.h"
#include "shell/core/app_handle.h"
#include "shell/host/app_builder.h"
#include "shell/host/run_event.h"

namespace tessaro {

/// Assembles the shell, builds the context and the application and runs the event loop.
/// Answers the process exit code (101 for a failed start).
int run(std::vector<std::string> arguments);

/// Runs `build` on a thread of its own with an 8 MiB stack and waits for it. Answers the context,
/// or, when the thread cannot start or the build fails, the exit code 101 after one line on
/// standard error.
std::variant<shell::AppContext, int> build_context_on_thread(std::function<shell::Result<shell::AppContext>()> build);

/// Opens "main" from its configuration entry when no window of that label exists.
shell::Status ensure_main_window(shell::AppHandle& app, const std::vector<config::WindowConfig>& windows);

/// Every run event passes here: destroyed windows are forgotten, and the exit ends the
/// AI tools' processes.
void on_run_event(shell::AppHandle& app, const shell::RunEvent& event);

/// Whether the command line asks for the WebDriver automation mode ("--automation").
bool wants_automation(std::span<const std::string> arguments);

}  // namespace tessaro
