// The text a chat question reaches the tool with: fixed instructions, the collection and the
// earlier turns inside data blocks, and the question; every stored text is cut to a length of
// its own and cannot spell a tag.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "src/notes_chat/records.h"

namespace tessaro {

/// Control characters other than tab and line feed removed; more than `limit` characters
/// cut to `limit` followed by "…".
std::string truncate_chars(std::string_view text, std::size_t limit);

/// "<", ">" and "$" replaced by "‹", "›" and "＄".
std::string sanitize_prompt_text(std::string_view text);

/// One item's description as it stands after its number and date.
std::string describe_chat_item(const ChatItem& item);

/// The whole prompt; `question` is already trimmed. Cannot fail; its length is bounded
/// whatever the collection holds.
std::string build_chat_prompt(const std::vector<ChatItem>& items, const std::vector<ChatTurn>& history,
                              std::string_view question);

}  // namespace tessaro
