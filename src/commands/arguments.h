// Reading a command's arguments out of its JSON object, with the bridge's own error texts.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/json.h"

namespace tessaro {

/// An argument, or the complete "invalid args" text that answers the command.
template <class T>
using Arg = std::expected<T, std::string>;

/// The reason a JSON value is not of the expected kind, e.g. "invalid type: integer `5`, expected a string".
std::string type_mismatch(const shell::Json& value, std::string_view expected);

/// "invalid args `{key}` for command `{command}`: {reason}".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

Arg<std::string> read_text(const shell::Json& args, std::string_view command, std::string_view key);
Arg<std::optional<std::string>> read_optional_text(const shell::Json& args, std::string_view command,
                                                   std::string_view key);
Arg<std::vector<std::string>> read_text_list(const shell::Json& args, std::string_view command, std::string_view key);

}  // namespace tessaro
