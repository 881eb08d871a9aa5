/*
 * Services read call arguments and send replies through these functions: each reader checks that
 * the key exists, then its type, before converting, so a null where text is due takes the error or
 * fallback path.
 */
#include "shell/services/service_calls.h"

#include <utility>

namespace shell {

Result<std::string> service_text_arg(const Json& args, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return fail("missing text argument `" + std::string(key) + "`");
  return it->get<std::string>();
}

std::string text_or(const Json& args, std::string_view key, std::string fallback) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::move(fallback);
}

// Nothing is coerced: the text "true" or the number 1 gives the fallback.
bool bool_or(const Json& args, std::string_view key, bool fallback) {
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

Json array_or_empty(const Json& args, std::string_view key) {
  auto it = args.find(key);
  return it != args.end() && it->is_array() ? *it : Json::array();
}

void answer(const Replier& reply, Result<Json> result) {
  if (result) reply.send(CommandReply::success(std::move(*result)));
  else reply.send(CommandReply::error(result.error().describe()));
}

}  // namespace shell
