/*
 * Turns JSON values into typed records, driven by one table of fields per record type. Each table
 * entry pairs a key with a reader chosen by the member's C++ type, and the same table serves both
 * the object form and the positional array form. The list readers take one command argument, read
 * its elements in turn and wrap a failure in the command's error text. Reading stops at the first
 * error, so a caller gets either a complete result or one reason.
 */
#include "src/notes_chat/records.h"

#include <array>
#include <functional>

#include "src/commands/arguments.h"

namespace tessaro {
namespace {

using shell::Json;
using Reason = std::unexpected<std::string>;

std::string backticked(std::string_view key) { return "`" + std::string(key) + "`"; }

// Readers of one field value, each with the reason the record's reader gives for a wrong type.
std::expected<void, std::string> read_into(const Json& value, std::string& out) {
  if (!value.is_string()) return Reason(type_mismatch(value, "a string"));
  out = value.get<std::string>();
  return {};
}

// Null is accepted only for optional members: "summary": null leaves the summary empty, whereas
// "isTask": null or "tags": null is a type mismatch.
std::expected<void, std::string> read_into(const Json& value, std::optional<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  if (!value.is_string()) return Reason(type_mismatch(value, "a string"));
  out = value.get<std::string>();
  return {};
}

std::expected<void, std::string> read_into(const Json& value, bool& out) {
  if (!value.is_boolean()) return Reason(type_mismatch(value, "a boolean"));
  out = value.get<bool>();
  return {};
}

std::expected<void, std::string> read_into(const Json& value, std::vector<std::string>& out) {
  if (!value.is_array()) return Reason(type_mismatch(value, "a sequence"));
  out.clear();
  for (const auto& element : value) {
    // One wrong element refuses the whole field, and the reason describes that element rather than
    // the list.
    if (!element.is_string()) return Reason(type_mismatch(element, "a string"));
    out.push_back(element.get<std::string>());
  }
  return {};
}

// A record's fields in declaration order: the key, whether it must be given, and its reader.
template <class Record>
struct Field {
  // Only a view, so the text must outlive the table; the tables below pass string literals.
  std::string_view key;
  bool required;
  // Hides the member's type, so that fields of different types can share one array.
  std::function<std::expected<void, std::string>(const Json&, Record&)> read;
};

// The member pointer fixes the type of `record.*member`, which selects the matching read_into
// overload. A member of a new type therefore needs an overload of its own.
template <class Record, class Member>
Field<Record> field(std::string_view key, bool required, Member Record::* member) {
  return {key, required, [member](const Json& value, Record& record) { return read_into(value, record.*member); }};
}

// The order is part of the input format, because the array form matches by position: element 0 is
// the kind and element 9 the creation time. Moving an entry changes what existing arrays mean, and
// adding one changes the length they must have.
const std::array<Field<ChatItem>, 10>& item_fields() {
  static const std::array<Field<ChatItem>, 10> fields{
      field("kind", true, &ChatItem::kind),
      field("content", false, &ChatItem::content),
      field("url", false, &ChatItem::url),
      field("summary", false, &ChatItem::summary),
      field("tags", false, &ChatItem::tags),
      field("isTask", false, &ChatItem::is_task),
      field("isEvent", false, &ChatItem::is_event),
      field("isImportant", false, &ChatItem::is_important),
      field("eventDate", false, &ChatItem::event_date),
      field("createdAt", false, &ChatItem::created_at),
  };
  return fields;
}

const std::array<Field<ChatTurn>, 2>& turn_fields() {
  static const std::array<Field<ChatTurn>, 2> fields{
      field("role", true, &ChatTurn::role),
      field("content", true, &ChatTurn::content),
  };
  return fields;
}

// Goes through the members in the order given and skips keys the table does not know. A wrong type
// or a duplicate is therefore reported before a missing field.
template <class Record, std::size_t N>
std::expected<Record, std::string> read_members(const JsonMembers& members,
                                                const std::array<Field<Record>, N>& fields) {
  Record record;
  std::array<bool, N> seen{};
  for (const auto& [key, value] : members) {
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i].key != key) continue;
      if (seen[i]) return Reason("duplicate field " + backticked(key));
      // Set before the value is read and whatever it holds, so a null counts as given and a second
      // "summary" after a null one is still a duplicate.
      seen[i] = true;
      if (auto read = fields[i].read(*value, record); !read) return Reason(read.error());
    }
  }
  // Missing fields are reported in table order: an empty object read as a turn gives "missing
  // field `role`", not `content`.
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) return Reason("missing field " + backticked(fields[i].key));
  }
  return record;
}

// Every position must be present here, as `required` is not consulted. The array ["link"] passes
// element 0, then stops at i = 1 with "invalid length 1, expected struct ChatItem with 10
// elements"; an optional member without a value has to be written as null.
template <class Record, std::size_t N>
std::expected<Record, std::string> read_elements(const Json& array, const std::array<Field<Record>, N>& fields,
                                                 std::string_view name) {
  Record record;
  const std::string expected = "struct " + std::string(name) + " with " + std::to_string(N) + " elements";
  for (std::size_t i = 0; i < N; ++i) {
    if (i >= array.size()) return Reason("invalid length " + std::to_string(i) + ", expected " + expected);
    if (auto read = fields[i].read(array[i], record); !read) return Reason(read.error());
  }
  // Reached only after the first N elements were read, so a wrong type among them is reported
  // ahead of the excess length. Twelve elements for an item give "invalid length 12, expected
  // fewer elements in array".
  if (array.size() > N) {
    return Reason("invalid length " + std::to_string(array.size()) + ", expected fewer elements in array");
  }
  return record;
}

// The keys are copied but the values are only pointed to, so `object` must outlive the result and
// stay unchanged while it is in use.
JsonMembers members_of(const Json& object) {
  JsonMembers members;
  for (auto it = object.begin(); it != object.end(); ++it) members.emplace_back(it.key(), &it.value());
  return members;
}

template <class Record, std::size_t N>
std::expected<Record, std::string> read_record(const Json& value, const std::array<Field<Record>, N>& fields,
                                               std::string_view name) {
  if (value.is_object()) return read_members(members_of(value), fields);
  if (value.is_array()) return read_elements(value, fields, name);
  return Reason(type_mismatch(value, "struct " + std::string(name)));
}

// `command` and `key` also go into the error texts. An absent key is an error, while an empty
// array gives an empty list.
template <class Record, class Reader>
std::expected<std::vector<Record>, std::string> read_list(const Json& args, std::string_view command,
                                                          std::string_view key, Reader read) {
  auto it = args.find(key);
  if (it == args.end()) {
    return Reason(
        invalid_args(key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
  }
  if (!it->is_array()) return Reason(invalid_args(key, command, type_mismatch(*it, "a sequence")));
  std::vector<Record> records;
  records.reserve(it->size());
  for (const auto& element : *it) {
    auto record = read(element);
    // A single bad element refuses the whole list, and the records read before it are dropped.
    if (!record) return Reason(invalid_args(key, command, record.error()));
    records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace

std::expected<ChatItem, std::string> read_chat_item(const Json& value) {
  return read_record(value, item_fields(), "ChatItem");
}

std::expected<ChatTurn, std::string> read_chat_turn(const Json& value) {
  return read_record(value, turn_fields(), "ChatTurn");
}

// Skips members_of, so a key that occurs twice in `members` reaches the duplicate check.
std::expected<ChatItem, std::string> read_chat_item_members(const JsonMembers& members) {
  return read_members(members, item_fields());
}

std::expected<ChatTurn, std::string> read_chat_turn_members(const JsonMembers& members) {
  return read_members(members, turn_fields());
}

std::expected<std::vector<ChatItem>, std::string> read_chat_items(const Json& args, std::string_view command,
                                                                  std::string_view key) {
  return read_list<ChatItem>(args, command, key, [](const Json& value) { return read_chat_item(value); });
}

std::expected<std::vector<ChatTurn>, std::string> read_chat_turns(const Json& args, std::string_view command,
                                                                  std::string_view key) {
  return read_list<ChatTurn>(args, command, key, [](const Json& value) { return read_chat_turn(value); });
}

}  // namespace tessaro
