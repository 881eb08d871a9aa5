// Small helpers for services: reading arguments and answering.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/command_request.h"
#include "shell/core/error.h"

namespace shell {

/// A text argument of a service call, or an error naming it.
Result<std::string> service_text_arg(const Json& args, std::string_view key);

/// Lenient readers for optional settings of a call: a missing key or another type gives the fallback.
std::string text_or(const Json& args, std::string_view key, std::string fallback);
bool bool_or(const Json& args, std::string_view key, bool fallback);
Json array_or_empty(const Json& args, std::string_view key);

/// Answers a call with a result: the value (moved, as a note's text can be long), or the error's text.
void answer(const Replier& reply, Result<Json> result);

}  // namespace shell
