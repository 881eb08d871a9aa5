// Finding the embedded file that answers a request of the page.
#pragma once

#include <span>
#include <string_view>

#include "shell/assets/asset_table.h"

namespace shell {

/// The asset whose key is exactly `path` (binary search over the sorted table), or null.
const EmbeddedAsset* find_asset(const PageAssets& page, std::string_view path);

/// The asset that answers a request for `request_path`, the path of the request's URL as the
/// web view sends it (percent-encoded; a query or fragment is allowed and ignored).
///
/// The path is cut at the first "?" or "#" and percent-decoded ("%" not followed by two hex
/// digits stays as it is); a decoded "/" or NUL refuses the request (null). Then one trailing
/// "/" is removed, an empty path stands for "index.html", and a path that does not begin with
/// "/" is read as if it did. Tried in order: the path itself, the path + ".html", the path +
/// "/index.html", and "/index.html". Null only when the request is refused or the page has no
/// "/index.html".
const EmbeddedAsset* resolve_request(const PageAssets& page, std::string_view request_path);

/// The inline-script hashes recorded for the HTML page at `path` (empty when none).
std::span<const std::string_view> inline_hashes_for(const PageAssets& page, std::string_view path);

}  // namespace shell
