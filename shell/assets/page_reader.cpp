/*
 * Turns a directory tree into the compressed files and script hashes of a page. read_page lists
 * the regular files, sorts them by key, then reads, measures, compresses and hashes each in a
 * single pass, so the three output lists share the key order. Hashes cover the uncompressed bytes,
 * since those are what a browser checks. The first failure ends the run, and no partial page is
 * returned.
 */
#include "shell/assets/page_reader.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "shell/assets/asset_table.h"
#include "shell/assets/inline_scripts.h"
#include "shell/assets/media_type.h"

namespace shell {
namespace fs = std::filesystem;
namespace {

constexpr int kBrotliQuality = 11;
constexpr int kBrotliWindow = 22;

Result<std::string> compress(std::string_view bytes, const std::string& name) {
  // The bound is 0 when it would not fit a size_t, which the out.empty() test catches; an empty
  // file still gets a non-zero bound.
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t out_size = out.size();
  const bool ok =
      !out.empty() && BrotliEncoderCompress(kBrotliQuality, kBrotliWindow, BROTLI_MODE_GENERIC, bytes.size(),
                                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                                            reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) return fail(name + ": Brotli compression failed");
  out.resize(out_size);
  return out;
}

Result<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(path.string() + ": cannot open", errno);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return fail(path.string() + ": cannot read", errno);
  return bytes;
}

Result<std::vector<fs::path>> list_regular_files(const fs::path& dist) {
  std::error_code ec;
  std::vector<fs::path> files;
  // The default options follow no directory symlink; symlinked files are left out below.
  fs::recursive_directory_iterator it(dist, ec);
  // A failed increment also leaves the iterator at the end, so only the check of ec after the loop
  // tells an error from a finished listing.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_regular_file(status)) files.push_back(it->path());
  }
  if (ec) return fail(dist.string() + ": cannot list: " + ec.message(), ec.value());
  return files;
}

std::string key_for(const fs::path& file, const fs::path& dist) {
  // With dist "out/dist", the file "out/dist/assets/a.js" becomes "/assets/a.js"; generic_string
  // gives "/" separators on Windows too.
  return "/" + file.lexically_relative(dist).generic_string();
}

// The CSP source expression for these bytes: "'sha256-" + standard base64 (padded) + "'".
// libsodium must have been initialised (read_page does it).
std::string sha256_source(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The length macro counts the closing NUL: a 32-byte digest takes 44 characters, so the array
  // holds 45.
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

}  // namespace

Result<PageContents> read_page(const fs::path& dist) {
  // A positive result means the library was already initialised, so only a negative one is a
  // failure.
  if (sodium_init() < 0) return fail("libsodium cannot be initialised");

  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(dist / "index.html", ec))) {
    return fail(dist.string() + ": no index.html in the built page");
  }

  Result<std::vector<fs::path>> listed = list_regular_files(dist);
  if (!listed) return std::unexpected(listed.error());

  std::vector<std::pair<std::string, fs::path>> keyed;
  for (const fs::path& file : *listed) keyed.emplace_back(key_for(file, dist), file);
  // Sorts by key text, as the table's binary search needs. Path order would differ: "/a-b.js"
  // comes before "/a/b.js" here because "-" is a smaller byte than "/".
  std::ranges::sort(keyed);

  PageContents page;
  for (const auto& [key, file] : keyed) {
    Result<std::string> bytes = read_file(file);
    if (!bytes) return std::unexpected(bytes.error());
    if (bytes->size() > kMaxAssetBytes) {
      return fail(file.string() + ": larger than " + std::to_string(kMaxAssetBytes) +
                  " bytes, which the program refuses to serve");
    }
    Result<std::string> compressed = compress(*bytes, file.string());
    if (!compressed) return std::unexpected(compressed.error());

    const std::string_view media_type = media_type_for(key);
    if (key.ends_with(".js")) page.script_hashes.push_back(sha256_source(*bytes));
    if (media_type == "text/html") {
      PageInlineHashes inline_hashes{key, {}};
      for (const std::string& script : inline_script_texts(*bytes)) {
        std::string hash = sha256_source(script);
        if (std::ranges::find(inline_hashes.hashes, hash) == inline_hashes.hashes.end()) {
          inline_hashes.hashes.push_back(std::move(hash));
        }
      }
      // Pushed even when the page has no inline script, so every HTML file has an entry.
      page.inline_hashes.push_back(std::move(inline_hashes));
    }
    page.files.push_back(PageFile{key, std::string(media_type), std::move(*compressed)});
  }
  return page;
}

}  // namespace shell
