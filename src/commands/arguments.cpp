/*
 * Turns one entry of a command's JSON arguments into a C++ value or a finished error text. The
 * readers share one pattern: look the key up, check the JSON type, and only then convert, so no
 * conversion is tried on a value of the wrong kind. Error texts are built from the inside out:
 * missing_key or type_mismatch gives the reason, and invalid_args wraps it with the key and the
 * command.
 */
#include "src/commands/arguments.h"

#include "shell/core/text_cut.h"

namespace tessaro {
namespace {

std::string missing_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

}  // namespace

// Scalars are shown with their value, arrays and objects by kind only, so a large container cannot
// swell the text. For true and "a string" the result is "invalid type: boolean `true`, expected a
// string".
std::string type_mismatch(const shell::Json& value, std::string_view expected) {
  std::string found;
  switch (value.type()) {
    case shell::Json::value_t::null: found = "null"; break;
    case shell::Json::value_t::boolean:
      found = std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
      break;
    case shell::Json::value_t::number_integer:
    case shell::Json::value_t::number_unsigned: found = "integer `" + value.dump() + "`"; break;
    case shell::Json::value_t::number_float: found = "floating point `" + value.dump() + "`"; break;
    case shell::Json::value_t::string: found = "string " + shell::echoed(value.dump()); break;
    case shell::Json::value_t::array: found = "sequence"; break;
    case shell::Json::value_t::object: found = "map"; break;
    default: found = "value"; break;
  }
  return "invalid type: " + found + ", expected " + std::string(expected);
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

Arg<std::string> read_text(const shell::Json& args, std::string_view command, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end()) return std::unexpected(invalid_args(key, command, missing_key(command, key)));
  if (!it->is_string()) return std::unexpected(invalid_args(key, command, type_mismatch(*it, "a string")));
  return it->get<std::string>();
}

Arg<std::optional<std::string>> read_optional_text(const shell::Json& args, std::string_view command,
                                                   std::string_view key) {
  auto it = args.find(key);
  // An absent key and an explicit null both succeed with an empty optional; any other value that
  // is not a string is an error.
  if (it == args.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return std::unexpected(invalid_args(key, command, type_mismatch(*it, "a string")));
  return std::optional<std::string>(it->get<std::string>());
}

Arg<std::vector<std::string>> read_text_list(const shell::Json& args, std::string_view command, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end()) return std::unexpected(invalid_args(key, command, missing_key(command, key)));
  if (!it->is_array()) return std::unexpected(invalid_args(key, command, type_mismatch(*it, "a sequence")));
  std::vector<std::string> texts;
  texts.reserve(it->size());
  for (const auto& element : *it) {
    // One bad element rejects the whole list and drops the texts gathered so far. For ["a", 5] the
    // reason speaks of integer `5`, under the list's key and without a position.
    if (!element.is_string()) return std::unexpected(invalid_args(key, command, type_mismatch(element, "a string")));
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

}  // namespace tessaro
