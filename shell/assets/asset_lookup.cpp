/*
 * Maps the path of a request to an asset embedded in the page. resolve_request() cuts off query
 * and fragment, decodes and normalises the path, then tries a few spellings through find_asset().
 * That lookup is a binary search, so page.assets must be sorted by path.
 */
#include "shell/assets/asset_lookup.h"

#include <algorithm>
#include <optional>
#include <string>

namespace shell {
namespace {

constexpr std::string_view kEntryDocument = "/index.html";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding as the URL Standard does it, except that an encoded "/" or NUL refuses the
// path: neither can name a file of the page, and "%2F" would otherwise reach a key by a
// second spelling.
std::optional<std::string> decode_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A "%" without two hex digits after it stays as it is, so "100%" is unchanged, while "%41"
    // becomes 4 * 16 + 1 = 65, "A".
    const bool escape =
        path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 && hex_value(path[i + 2]) >= 0;
    if (!escape) {
      out.push_back(path[i]);
      continue;
    }
    const char decoded = static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2]));
    if (decoded == '/' || decoded == '\0') return std::nullopt;
    out.push_back(decoded);
    // Skipping both digits means decoding once: "%252F" yields the text "%2F", not a slash.
    i += 2;
  }
  return out;
}

}  // namespace

const EmbeddedAsset* find_asset(const PageAssets& page, std::string_view path) {
  const auto it = std::lower_bound(page.assets.begin(), page.assets.end(), path,
                                   [](const EmbeddedAsset& asset, std::string_view key) { return asset.path < key; });
  if (it == page.assets.end() || it->path != path) return nullptr;
  return &*it;
}

const EmbeddedAsset* resolve_request(const PageAssets& page, std::string_view request_path) {
  // The cut comes before decoding, so an encoded "%3F" remains part of the name.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  std::optional<std::string> decoded = decode_path(request_path);
  if (!decoded) return nullptr;

  std::string path = std::move(*decoded);
  // "/docs/" becomes "/docs" and is tried as "/docs", "/docs.html" and "/docs/index.html"; "/"
  // becomes empty and then "/index.html".
  if (path.ends_with('/')) path.pop_back();
  if (path.empty()) path = "index.html";
  if (!path.starts_with('/')) path.insert(0, 1, '/');

  for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
    if (const EmbeddedAsset* asset = find_asset(page, candidate)) return asset;
  }
  // An unknown path gets the entry document, but a path refused by decode_path() has already
  // returned null.
  return find_asset(page, kEntryDocument);
}

std::span<const std::string_view> inline_hashes_for(const PageAssets& page, std::string_view path) {
  for (const HtmlInlineHashes& entry : page.inline_hashes) {
    if (entry.path == path) return entry.hashes;
  }
  // A path without an entry gives an empty span.
  return {};
}

}  // namespace shell
