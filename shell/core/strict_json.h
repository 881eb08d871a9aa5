// Reading the built-in JSON files strictly.
#pragma once

#include <string_view>

#include "shell/core/error.h"
#include "shell/core/json.h"

namespace shell {

/// Parses one JSON document. Unlike the library's own parser it refuses an object that names
/// a key twice (the library silently keeps the last value, which would hide a typo in a
/// permission or window entry). `what` names the document in the error text.
shell::Result<shell::Json> parse_strict_json(std::string_view text, std::string_view what);

}  // namespace shell
