// Whether the notes chat can ask the chosen provider right now: the tool is installed, can
// switch its tools off, and is signed in with the person's own subscription.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/ai/environment.h"
#include "src/notes_chat/state.h"

namespace tessaro {

/// Nothing when the tool is signed in with the right kind of account, else the sentence.
std::optional<std::string> check_chat_account(ChatState& state, bool is_codex, const std::string& tool_path,
                                              const Environment& environment);

/// The account rules on the tools' status texts.
std::optional<std::string> judge_codex_account(std::string_view text);
std::optional<std::string> judge_claude_account(std::string_view text);

/// Whether claude can switch its tools off ("--tools <" and "--setting-sources" in its help)
/// and offers "--safe-mode". A positive answer is kept for the rest of the program's life.
ClaudeCapability check_claude_capability(ChatState& state, const std::string& tool_path,
                                         const Environment& environment);

/// The capability a help text shows.
ClaudeCapability capability_in_help(std::string_view help);

/// Nothing when the chat can be used with `provider`, else the sentence to show.
std::optional<std::string> check_chat_ready(ChatState& state, std::string_view provider,
                                            const Environment& environment);

}  // namespace tessaro
