// Decompression of embedded page files.
#pragma once

#include <cstddef>
#include <string>

#include "shell/assets/asset_table.h"
#include "shell/core/error.h"

namespace shell {

/// Decompresses one complete Brotli stream. Fails on a corrupt or truncated stream, on bytes
/// after the end of the stream, and when the output would exceed `max_size`.
Result<std::string> brotli_decompress(const unsigned char* data, std::size_t size,
                                      std::size_t max_size = kMaxAssetBytes);

}  // namespace shell
