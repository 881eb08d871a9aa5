// Running one chat command to its end: the prompt on standard input, both output streams read
// beside it, and a watch every 60 ms for a cancel, the tool's end and the time limit.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "src/notes_chat/command.h"
#include "src/notes_chat/state.h"

namespace tessaro {

inline constexpr const char* kCancelledText = "Se canceló la pregunta.";
inline constexpr std::chrono::milliseconds kChatPoll{60};
inline constexpr std::size_t kChatOutputLimit = 1000000;

/// A run that ended by itself. Each stream is empty when the bytes read are not valid UTF-8.
struct ChatRunOutput {
  std::string output;
  bool success = false;
  std::string errors;
};

/// Runs `command`; with a `request` id the run can be cancelled. Answers the output, or
/// "Se canceló la pregunta.", "La IA tardó demasiado en responder. Volvé a intentarlo." (at
/// `limit`), or CHAT_FAILED_TEXT when the tool cannot be
/// started. While it runs the tool is recorded in the state's chat processes. Throws only
/// when a thread cannot be started; the tool is then ended and unrecorded on the way out.
std::expected<ChatRunOutput, std::string> run_chat_cli(ChatState& state, const ChatCommand& command,
                                                       const std::optional<std::string>& prompt,
                                                       std::chrono::milliseconds limit,
                                                       const std::optional<std::string>& request);

}  // namespace tessaro
