// The page's commands of the notes chat: a question, the readiness check and the cancel.
#pragma once

#include "shell/bridge/command_request.h"

namespace tessaro {

/// Task: `request`, `provider`, `items`, `history`, `question`, `model` -> the answer text.
void editor_tessaro_chat(shell::CommandRequest& request);

/// Task: `provider` -> null when the chat can be used, else the sentence.
void editor_tessaro_chat_ready(shell::CommandRequest& request);

/// Main thread: `request` -> null, always; a running question with that id stops.
void editor_tessaro_chat_cancel(shell::CommandRequest& request);

}  // namespace tessaro
