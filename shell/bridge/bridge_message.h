// The wire format between the page bridge script and the shell: one JSON text each way, but for
// replies that are a text, which travel as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/bridge/command_request.h"
#include "shell/core/error.h"
#include "shell/core/json.h"

namespace shell {

/// How deep one argument may nest arrays and objects; the argument object itself does not count.
inline constexpr std::size_t kMaxArgumentDepth = 256;

/// What the bridge script posts: {"key": "...", "cmd": "...", "args": {...}}.
struct BridgeMessage {
  std::string key;
  std::string cmd;
  Json args = Json::object();
};

/// Reads a posted text. Arguments default to an empty object; anything but an object is refused.
/// The reader refuses, before any value is built whole: an argument nested deeper than
/// kMaxArgumentDepth, a key repeated in any object, and a text that is not valid Unicode (a lone
/// surrogate); errors about an argument name it and the command, as the command's own argument
/// errors do.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

/// Starts a reply that is a successful answer's text itself; an envelope starts with "{".
inline constexpr char kTextReplyMark = '=';

/// The reply text the bridge script reads: {"ok": value} or {"err": text}; a successful answer
/// that is a text all in ASCII is that text after kTextReplyMark instead, so that a note read
/// whole is neither escaped here nor parsed again in the page. Any other well-formed text is
/// an envelope in ASCII (the rest as \u escapes). A text reply may hold NUL. An ordered record
/// keeps its keys' order.
std::string encode_reply(CommandReply reply);

/// Whether a page address belongs to `origin` ("scheme://host[:port]", no trailing slash).
bool address_has_origin(std::string_view address, std::string_view origin);

}  // namespace shell
