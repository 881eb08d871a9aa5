// What the shell answers to one request of the page for one of its own files.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets/asset_table.h"
#include "shell/core/error.h"

namespace shell {

/// One answer, ready to hand to the web view.
struct AssetResponse {
  /// 200, or 404 when not even the entry document exists.
  int status = 200;
  std::string media_type;
  /// The file's bytes, decompressed; empty for a 404.
  std::string body;
  /// Extra response headers, name and value, in the order they are to be sent.
  std::vector<std::pair<std::string, std::string>> headers;
};

/// Makes the content security policy of an HTML page from the script hashes it must admit
/// (the page's script hashes, then the page's own inline-script hashes).
using PolicyForHashes = std::function<std::string(const std::vector<std::string>& hashes)>;

/// Answers `request_path` (see `resolve_request`) from `page`. An HTML page carries
/// "Content-Security-Policy" from `policy_for` (which must be set); every answer carries
/// "X-Content-Type-Options: nosniff". Fails only when the embedded bytes do not decompress.
Result<AssetResponse> serve_asset(const PageAssets& page, std::string_view request_path,
                                  const PolicyForHashes& policy_for);

}  // namespace shell
