/*
 * Answers a page request by resolving it to an asset, decompressing that asset and adding headers.
 * A request that resolves to nothing is a normal 404 response; an error result is kept for bytes
 * that do not decompress. Bodies are not cached, so each call decompresses again.
 */
#include "shell/assets/served_asset.h"

#include "shell/assets/asset_lookup.h"
#include "shell/assets/brotli.h"

namespace shell {
namespace {

constexpr std::string_view kHtml = "text/html";

// Without it a browser may second-guess a media type, e.g. run a text file as a script.
std::pair<std::string, std::string> nosniff() { return {"X-Content-Type-Options", "nosniff"}; }

std::vector<std::string> hashes_for_page(const PageAssets& page, std::string_view path) {
  std::vector<std::string> hashes(page.script_hashes.begin(), page.script_hashes.end());
  for (std::string_view hash : inline_hashes_for(page, path)) hashes.emplace_back(hash);
  return hashes;
}

}  // namespace

Result<AssetResponse> serve_asset(const PageAssets& page, std::string_view request_path,
                                  const PolicyForHashes& policy_for) {
  const EmbeddedAsset* asset = resolve_request(page, request_path);
  if (asset == nullptr) {
    AssetResponse missing;
    missing.status = 404;
    missing.media_type = "text/plain";
    missing.headers.push_back(nosniff());
    return missing;
  }

  Result<std::string> body = brotli_decompress(asset->data, asset->size);
  if (!body) return fail(std::string(asset->path) + ": " + body.error().message);

  AssetResponse response;
  response.media_type = asset->media_type;
  response.body = std::move(*body);
  if (asset->media_type == kHtml) {
    // The hashes are looked up by the resolved asset's path, not the requested one: "/settings"
    // may be answered by "/index.html", and the hashes are recorded under that key.
    response.headers.emplace_back("Content-Security-Policy", policy_for(hashes_for_page(page, asset->path)));
  }
  response.headers.push_back(nosniff());
  return response;
}

}  // namespace shell
