/*
 * Picks a media type from the text after the last dot of a name's last path segment, lower-cased
 * and looked up in a constant table. The result views a string literal, so it stays valid however
 * short-lived the name passed in was.
 */
#include "shell/assets/media_type.h"

#include <algorithm>
#include <array>
#include <string>

namespace shell {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view media_type;
};

// Extensions are written here in lower case and without the dot, because the lookup compares them
// with a lower-cased name.
constexpr std::array kTypes{
    ExtensionType{"html", "text/html"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"css", "text/css"},
    ExtensionType{"png", "image/png"},
    ExtensionType{"jpg", "image/jpeg"},
    ExtensionType{"jpeg", "image/jpeg"},
    ExtensionType{"gif", "image/gif"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"webp", "image/webp"},
    ExtensionType{"ico", "image/x-icon"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"map", "application/json"},
    ExtensionType{"woff", "font/woff"},
    ExtensionType{"woff2", "font/woff2"},
    ExtensionType{"ttf", "font/ttf"},
    ExtensionType{"otf", "font/otf"},
    // Streaming compilation of WebAssembly insists on this exact type.
    ExtensionType{"wasm", "application/wasm"},
    ExtensionType{"txt", "text/plain"},
};

}  // namespace

std::string_view media_type_for(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  // A leading dot marks a hidden file, not an extension: "/a/.html" gets the fallback, while
  // "/a/b.min.JS" is cut to "JS" and matches "js".
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";

  std::string extension(base.substr(dot + 1));
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  for (const ExtensionType& type : kTypes) {
    if (type.extension == extension) return type.media_type;
  }
  return "application/octet-stream";
}

}  // namespace shell
