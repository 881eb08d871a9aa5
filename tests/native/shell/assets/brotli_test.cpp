/*
 * Checks that brotli_decompress returns exactly the bytes that were compressed, and that a damaged
 * or oversized stream gives an error instead of partial output. The streams come from the compress
 * helper, so no binary samples are kept.
 */
#include "shell/assets/brotli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/page_fixtures.h"

namespace shell {
namespace {

using page_testing::bytes_of;
using page_testing::compress;

TEST(BrotliDecompress, RoundTripsWhatTheEncoderWrote) {
  std::string text;
  // Gives long text with little repetition. The largest product, 49999 * 7919 = 395942081, still
  // fits in an int.
  for (int i = 0; i < 50000; ++i) text += std::to_string(i * 7919 % 10007) + ',';
  // Output handled as a C string would end here and lose the tail.
  text.push_back('\0');
  text += "after a NUL";
  const std::string packed = compress(text, 11);
  const Result<std::string> out = brotli_decompress(bytes_of(packed), packed.size());
  ASSERT_TRUE(out.has_value()) << out.error().message;
  EXPECT_EQ(*out, text);

  // Empty content still compresses to a stream of some bytes. A blob of zero bytes is no stream
  // and is refused in the next test.
  const std::string empty = compress("");
  const Result<std::string> none = brotli_decompress(bytes_of(empty), empty.size());
  ASSERT_TRUE(none.has_value()) << none.error().message;
  EXPECT_EQ(*none, "");
}

TEST(BrotliDecompress, RefusesDamagedStreams) {
  const std::string packed = compress(std::string(4000, 'a') + "tail of the file");
  struct Case {
    std::string_view what;
    std::string blob;
  };
  std::string flipped = packed;
  flipped[0] = static_cast<char>(flipped[0] ^ 0xFF);
  const Case cases[] = {
      {"garbage", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF not brotli at all"},
      {"first byte flipped", flipped},
      {"cut short", packed.substr(0, packed.size() - 3)},
      {"bytes after the stream", packed + "extra"},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    const Result<std::string> out = brotli_decompress(bytes_of(c.blob), c.blob.size());
    EXPECT_FALSE(out.has_value()) << c.what;
    if (!out) {
      EXPECT_TRUE(out.error().message.starts_with("brotli: ")) << out.error().message;
    }
  }
}

TEST(BrotliDecompress, StopsAtTheSizeCap) {
  const std::string hundred = compress(std::string(100, 'z'));
  // The cap is inclusive: 100 bytes pass with a cap of 100 and fail with 99.
  EXPECT_TRUE(brotli_decompress(bytes_of(hundred), hundred.size(), 100).has_value());
  EXPECT_FALSE(brotli_decompress(bytes_of(hundred), hundred.size(), 99).has_value());

  // A small blob that would expand past the real cap: refused, not allocated.
  const std::string bomb = compress(std::string(kMaxAssetBytes + 1, '\0'), 1);
  // The blob itself stays under 1 MiB, so the refusal comes from the size of the output.
  ASSERT_LT(bomb.size(), 1u << 20);
  const Result<std::string> out = brotli_decompress(bytes_of(bomb), bomb.size());
  ASSERT_FALSE(out.has_value());
  EXPECT_NE(out.error().message.find("larger than"), std::string::npos);
}

}  // namespace
}  // namespace shell
