// The wire format between the page bridge script and the shell: one JSON text each way.
#pragma once

#include <string>
#include <string_view>

#include "shell/bridge/command_request.h"
#include "shell/core/error.h"
#include "shell/core/json.h"

namespace shell {

/// What the bridge script posts: {"key": "...", "cmd": "...", "args": {...}}.
struct BridgeMessage {
  std::string key;
  std::string cmd;
  Json args = Json::object();
};

/// Reads a posted text. Arguments default to an empty object; anything but an object is refused.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

/// The reply text the bridge script reads: {"ok": value} or {"err": text}.
std::string encode_reply(const CommandReply& reply);

/// Whether a page address belongs to `origin` ("scheme://host[:port]", no trailing slash).
bool address_has_origin(std::string_view address, std::string_view origin);

}  // namespace shell
