/*
 * Compares the media type chosen for a path with a table of expected pairs, including names for
 * which the generic binary type is the answer.
 */
#include "shell/assets/media_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace shell {
namespace {

TEST(MediaType, ByExtension) {
  // The last extension decides, so index.js.map is JSON and archive.tar.gz is judged by gz. Upper
  // case matches too. A dot in a directory name does not count, as in /dir.js/file, and a name
  // that is nothing but an extension, /.js, has none.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-AbC123.js", "text/javascript"},
      {"/worker.mjs", "text/javascript"},
      {"/assets/index.css", "text/css"},
      {"/logo.png", "image/png"},
      {"/LOGO.PNG", "image/png"},
      {"/a.jpg", "image/jpeg"},
      {"/a.jpeg", "image/jpeg"},
      {"/a.gif", "image/gif"},
      {"/a.svg", "image/svg+xml"},
      {"/a.webp", "image/webp"},
      {"/favicon.ico", "image/x-icon"},
      {"/data.json", "application/json"},
      {"/assets/index.js.map", "application/json"},
      {"/f.woff", "font/woff"},
      {"/f.woff2", "font/woff2"},
      {"/f.ttf", "font/ttf"},
      {"/f.otf", "font/otf"},
      {"/m.wasm", "application/wasm"},
      {"/robots.txt", "text/plain"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
      {"/.js", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(media_type_for(name), type) << name;
}

}  // namespace
}  // namespace shell
