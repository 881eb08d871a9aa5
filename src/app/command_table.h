// The program's own commands: recognised by their whole, exact name, their arguments read
// in a fixed order, run on the main thread or as tasks.
#pragma once

#include <span>
#include <string_view>

#include "shell/bridge/command_request.h"

namespace tessaro {

/// Handles one page command. True when the name is a program command (its reply was sent or
/// will be sent by its task); false for any other name, and the request is dropped unanswered.
bool dispatch_command(shell::CommandRequest request);

/// The names of the registered commands, in the table's order.
std::span<const std::string_view> command_names();

}  // namespace tessaro
