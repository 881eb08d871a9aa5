// The records a chat question carries from the page: the collection's items and the earlier
// turns, read strictly from the command's JSON arguments.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/core/json.h"

namespace tessaro {

/// One item of the personal collection: a note, or a saved link when `kind` is "link".
struct ChatItem {
  std::string kind;
  std::optional<std::string> content;
  std::optional<std::string> url;
  std::optional<std::string> summary;
  std::vector<std::string> tags;
  bool is_task = false;
  bool is_event = false;
  bool is_important = false;
  std::optional<std::string> event_date;
  std::optional<std::string> created_at;
};

/// One earlier turn; any role other than "assistant" counts as the person.
struct ChatTurn {
  std::string role;
  std::string content;
};

/// The members of one JSON object, in the order they were read. A parsed shell::Json object
/// can hold a key only once, so the duplicate rule applies only where members come from a
/// reader that keeps every occurrence.
using JsonMembers = std::vector<std::pair<std::string, const shell::Json*>>;

/// Reads a record from a JSON object or from an array of its fields in declaration order.
/// The error is the reader's reason, e.g. "missing field `kind`".
std::expected<ChatItem, std::string> read_chat_item(const shell::Json& value);
std::expected<ChatTurn, std::string> read_chat_turn(const shell::Json& value);

/// The object form over explicit members (duplicates refused with "duplicate field `k`").
std::expected<ChatItem, std::string> read_chat_item_members(const JsonMembers& members);
std::expected<ChatTurn, std::string> read_chat_turn_members(const JsonMembers& members);

/// The command arguments `key` as a list of records; errors are the bridge's whole
/// "invalid args `key` for command `command`: reason" texts.
std::expected<std::vector<ChatItem>, std::string> read_chat_items(const shell::Json& args, std::string_view command,
                                                                  std::string_view key);
std::expected<std::vector<ChatTurn>, std::string> read_chat_turns(const shell::Json& args, std::string_view command,
                                                                  std::string_view key);

}  // namespace tessaro
