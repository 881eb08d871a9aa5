// Dialog answers read from a script instead of a person: end-to-end tests choose files and
// answer questions this way. Only a test build (TESSARO_TEST_HOOKS) consults it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"
#include "shell/core/json.h"

namespace shell {

/// The script named by $TESSARO_SCRIPTED_DIALOGS: a JSON array of {"dialog": "open" | "save" |
/// "message", "answer": value}, taken from the front one per dialog. Every dialog asked is
/// appended to the same path with ".log" added, one JSON line each. None when no script is named.
std::optional<std::string> scripted_dialogs_path();

/// Takes the next answer for a dialog of `kind` asked with `args`. A script that is empty,
/// unreadable or expects another dialog answers an error naming what was asked.
Result<Json> take_scripted_answer(const std::string& script_path, std::string_view kind, const Json& args);

}  // namespace shell
