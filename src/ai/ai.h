// The page's commands of the local AI providers: status and sign-in.
#pragma once

#include "shell/bridge/command_request.h"

namespace tessaro {

/// Task: `provider` -> ProviderStatus, checked on the blocking pool.
void editor_ai_status(shell::CommandRequest& request);

/// Main thread: `provider` -> null; starts the tool's sign-in.
void editor_ai_login_start(shell::CommandRequest& request);

/// Main thread: no argument -> LoginState.
void editor_ai_login_state(shell::CommandRequest& request);

/// Main thread: `code` -> null; hands a pasted code to the waiting sign-in.
void editor_ai_login_code(shell::CommandRequest& request);

/// Main thread: `url` -> null; opens an https sign-in address in the browser.
void editor_ai_open_login_url(shell::CommandRequest& request);

}  // namespace tessaro
