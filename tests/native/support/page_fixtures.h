// Pages for the asset tests: compressed test tables built in memory, the fixture dist/, and
// temporary folders for the generator.
#pragma once

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets/asset_table.h"

namespace page_testing {

namespace fs = std::filesystem;
using shell::EmbeddedAsset;
using shell::HtmlInlineHashes;
using shell::PageAssets;

// Compresses in one call into a buffer sized for the worst case. `size` goes in as the buffer's
// capacity and comes back as the bytes written, which the final resize cuts to. The size bound
// holds only for a quality of 2 or more.
inline std::string compress(std::string_view bytes, int quality = 5) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  EXPECT_TRUE(ok);
  out.resize(size);
  return out;
}

// The pointer borrows from `s`, which must outlive it and stay unmodified.
inline const unsigned char* bytes_of(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A file that cannot be opened reads as an empty string, with no test failure here.
inline std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_whole(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed by the end of this statement and the
  // file can be read back at once.
  std::ofstream(path, std::ios::binary) << text;
}

// SHA-256 as a CSP source, computed here without the generator's code.
inline std::string expected_hash(std::string_view bytes) {
  // A repeated call returns 1, not 0, so any value from 0 up means the library is ready.
  EXPECT_GE(sodium_init(), 0);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The length counts the terminating NUL: 32 digest bytes make 44 characters, so the array has
  // 45.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

// A page table built in the test: each file's bytes compressed, the table sorted by path as
// the generator leaves it.
class TestPage {
 public:
  struct File {
    std::string path;
    std::string content;
    std::string media_type;
  };

  using InlineHashes = std::vector<std::pair<std::string, std::vector<std::string>>>;

  explicit TestPage(std::vector<File> files, const std::vector<std::string>& script_hashes = {},
                    const InlineHashes& inline_hashes = {}) {
    // Sorted before the loop, because the table takes its rows in this order: "/b.js", "/a.js"
    // becomes "/a.js", "/b.js".
    std::ranges::sort(files, {}, &File::path);
    for (File& file : files) {
      // The row must point at the stored copy, not at a temporary or at `files`, which ends with
      // the constructor. Its size is the compressed one.
      const std::string& data = blobs_.emplace_back(compress(file.content));
      const std::string& path = texts_.emplace_back(std::move(file.path));
      const std::string& type = texts_.emplace_back(std::move(file.media_type));
      assets_.push_back({path, bytes_of(data), data.size(), type});
    }
    for (const std::string& hash : script_hashes) script_hashes_.push_back(texts_.emplace_back(hash));
    for (const auto& [path, hashes] : inline_hashes) {
      auto& views = inline_views_.emplace_back();
      for (const std::string& hash : hashes) views.push_back(texts_.emplace_back(hash));
      inline_.push_back({texts_.emplace_back(path), views});
    }
    // Set after the last push_back, since these vectors may move their elements while growing.
    page_ = {assets_, script_hashes_, inline_};
  }
  // A copy's views would still point into the strings of the original.
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;

  const PageAssets& page() const { return page_; }

 private:
  std::deque<std::string> blobs_;  // deques keep the views into them valid as they grow
  std::deque<std::string> texts_;
  std::deque<std::vector<std::string_view>> inline_views_;
  std::vector<EmbeddedAsset> assets_;
  std::vector<std::string_view> script_hashes_;
  std::vector<HtmlInlineHashes> inline_;
  PageAssets page_;
};

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs a mutable string.
    std::string pattern = (fs::path(::testing::TempDir()) / "page-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline const fs::path kFixture = fs::path(TESSARO_SOURCE_DIR) / "tests/fixtures/page";

}  // namespace page_testing
