#include "shell/bridge/bridge_message.h"

namespace shell {

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return fail("malformed bridge message");
  auto key = parsed.find("key");
  auto cmd = parsed.find("cmd");
  if (key == parsed.end() || !key->is_string()) return fail("bridge message without key");
  if (cmd == parsed.end() || !cmd->is_string()) return fail("bridge message without command");
  BridgeMessage message{key->get<std::string>(), cmd->get<std::string>(), Json::object()};
  if (auto args = parsed.find("args"); args != parsed.end() && !args->is_null()) {
    if (!args->is_object()) return fail("command arguments must be an object");
    message.args = std::move(*args);
  }
  return message;
}

std::string encode_reply(const CommandReply& reply) {
  Json envelope = Json::object();
  envelope[reply.ok ? "ok" : "err"] = reply.value;
  // Replacement of invalid UTF-8 keeps a reply deliverable whatever a handler produced.
  return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool address_has_origin(std::string_view address, std::string_view origin) {
  if (!address.starts_with(origin)) return false;
  if (address.size() == origin.size()) return true;
  // "tessaro://localhost.evil/" must not pass for "tessaro://localhost".
  char next = address[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace shell
