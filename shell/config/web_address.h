// The few web addresses of the built-in configuration, read strictly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace config {

/// An absolute address of the form scheme "://" host [":" port] [path].
struct WebAddress {
  std::string scheme;  // lower case
  std::string host;    // a lower-case host name or IPv4 address
  std::optional<int> port;
  std::string path;    // "" or beginning with "/"
};

/// Reads an address. Refused, since none of the configured addresses needs them and each
/// would change what the security policy or the update endpoint names: user information,
/// a query, a fragment, an IPv6 literal, upper-case or non-ASCII host names, spaces and
/// the characters that separate security-policy sources (';' ',' quotes).
shell::Result<WebAddress> parse_web_address(std::string_view text);

/// scheme "://" host, with ":" port when the address names one.
std::string origin_of(const WebAddress& address);

/// "127.0.0.1" and "localhost".
bool is_loopback_host(std::string_view host);

}  // namespace config
