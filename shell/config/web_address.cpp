/*
 * Splits an address into scheme, host, optional port and path, and refuses whatever falls outside
 * a narrow lower-case form. parse_web_address cuts the text at its delimiters from left to right,
 * tests each piece and returns the first failure. origin_of joins the parts again without the path
 * and does no checking of its own.
 */
#include "shell/config/web_address.h"

#include <charconv>

namespace config {
namespace {

bool is_lower_alpha(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool valid_scheme(std::string_view scheme) {
  if (scheme.empty() || !is_lower_alpha(scheme.front())) return false;
  for (char c : scheme) {
    if (!is_lower_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Dot-separated labels of letters, digits and inner hyphens (RFC 1123), which also covers
// dotted IPv4 addresses.
bool valid_host(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  // The "<=" gives a trailing dot its own pass: for "a." start reaches 2, the size, and the empty
  // label found there is refused.
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!is_lower_alpha(c) && !is_digit(c) && c != '-') return false;
    }
    start = end + 1;
  }
  return true;
}

bool valid_path(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() != '/') return false;
  for (char c : path) {
    // The two bounds together refuse bytes from 0x80 up whether char is signed (negative, below
    // the space) or unsigned (above 0x7f).
    bool visible = c > ' ' && c < 0x7f;
    if (!visible || c == ';' || c == ',' || c == '\'' || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

shell::Result<WebAddress> parse_web_address(std::string_view text) {
  auto refuse = [&](std::string_view why) {
    return shell::fail("\"" + std::string(text) + "\" is not a usable address: " + std::string(why));
  };
  std::size_t separator = text.find("://");
  if (separator == std::string_view::npos) return refuse("no scheme");
  WebAddress address;
  address.scheme = std::string(text.substr(0, separator));
  if (!valid_scheme(address.scheme)) return refuse("bad scheme");

  std::string_view rest = text.substr(separator + 3);
  // Searched before the path is split off, so a '?' or '#' is caught wherever it stands after the
  // scheme.
  if (rest.find_first_of("?#") != std::string_view::npos) return refuse("query or fragment");
  std::size_t path_start = rest.find('/');
  std::string_view authority = rest.substr(0, path_start);
  address.path = path_start == std::string_view::npos ? "" : std::string(rest.substr(path_start));
  // Tested before the colon split, so that "u:p@h" is reported as user information and not as a
  // bad port.
  if (authority.find('@') != std::string_view::npos) return refuse("user information");

  std::size_t colon = authority.find(':');
  address.host = std::string(authority.substr(0, colon));
  if (!valid_host(address.host)) return refuse("bad host");
  if (colon != std::string_view::npos) {
    std::string_view digits = authority.substr(colon + 1);
    int port = 0;
    auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // from_chars stops at the first character it cannot use, so comparing end refuses "80x". The
    // empty test must come before digits.front(), and the leading-zero test refuses "080".
    if (digits.empty() || status != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' ||
        port < 1 || port > 65535) {
      return refuse("bad port");
    }
    address.port = port;
  }
  if (!valid_path(address.path)) return refuse("bad path");
  return address;
}

std::string origin_of(const WebAddress& address) {
  std::string origin = address.scheme + "://" + address.host;
  if (address.port) origin += ":" + std::to_string(*address.port);
  return origin;
}

bool is_loopback_host(std::string_view host) { return host == "127.0.0.1" || host == "localhost"; }

}  // namespace config
