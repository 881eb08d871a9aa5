// The built page as the program carries it: every file of dist/, Brotli-compressed, beside
// the script hashes its security policy needs. The table itself is generated at build time
// (cmake/EmbedAssets.cmake runs embed_page over dist/).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace shell {

/// No embedded file may be larger than this once decompressed: the generator refuses such a
/// file, and decompression stops there so that a corrupt table cannot exhaust memory.
inline constexpr std::size_t kMaxAssetBytes = 64u * 1024u * 1024u;

/// One file of the page.
struct EmbeddedAsset {
  /// "/" followed by the file's path inside dist/, e.g. "/assets/index-XXXX.js".
  std::string_view path;
  /// The file's bytes, Brotli-compressed.
  const unsigned char* data;
  std::size_t size;
  /// What the file is served as, e.g. "text/javascript".
  std::string_view media_type;
};

/// The hashes of the inline scripts of one HTML page (an empty list for a page without any).
struct HtmlInlineHashes {
  std::string_view path;
  std::span<const std::string_view> hashes;
};

/// The whole page. `assets` is sorted by path (byte order), which lookups rely on.
struct PageAssets {
  std::span<const EmbeddedAsset> assets;
  /// One "'sha256-<base64>'" source per file ending in ".js", in path order; applied to every
  /// HTML page served.
  std::span<const std::string_view> script_hashes;
  /// One entry per HTML page, in path order.
  std::span<const HtmlInlineHashes> inline_hashes;
};

/// The page embedded into this program (defined by the generated table).
const PageAssets& embedded_page_assets();

}  // namespace shell
