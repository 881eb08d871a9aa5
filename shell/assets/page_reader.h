// Reading the built page (dist/) into what the generated table holds.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/error.h"

namespace shell {

/// One file of dist/, ready to embed.
struct PageFile {
  std::string key;         // "/" + its path inside dist/, "/" separated
  std::string media_type;
  std::string compressed;  // Brotli, quality 11, window 22
};

/// The inline-script hashes of one HTML page.
struct PageInlineHashes {
  std::string key;
  std::vector<std::string> hashes;
};

/// Everything the table is generated from, in key order (byte order).
struct PageContents {
  std::vector<PageFile> files;
  std::vector<std::string> script_hashes;         // one per key ending in ".js"
  std::vector<PageInlineHashes> inline_hashes;    // one per HTML page
};

/// Reads every regular file under `dist` (symlinks are neither followed nor embedded).
/// Fails, naming the input, when dist/ has no index.html, a file cannot be read, or a file is
/// larger than kMaxAssetBytes.
Result<PageContents> read_page(const std::filesystem::path& dist);

}  // namespace shell
