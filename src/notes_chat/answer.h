// Answering one question about the person's collection with their own codex or claude tool.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/ai/environment.h"
#include "src/notes_chat/records.h"
#include "src/notes_chat/state.h"

namespace tessaro {

/// The chat command's work, on a thread of the blocking pool: the checks, the locked-down run
/// in a run folder of its own (removed on every way out) and the answer, or one sentence for
/// the person.
std::expected<std::string, std::string> answer_chat_question(
    ChatState& state, const std::string& request, std::string_view provider, const std::vector<ChatItem>& items,
    const std::vector<ChatTurn>& history, std::string_view question, const std::optional<std::string>& model,
    const Environment& environment);

/// The sentence for what a failed run printed: connect, usage limit, update or failure.
std::string classify_chat_error(bool is_codex, std::string_view text);

/// The text when it holds a character that is not white space, else none.
std::optional<std::string> keep_non_blank(std::optional<std::string> text);

}  // namespace tessaro
