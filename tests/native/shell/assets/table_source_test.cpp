/*
 * Walks the asset table compiled into this binary and compares it with the fixture on disk: bodies
 * after decompression, media types, the order of paths, and the script and inline hashes.
 */
#include "shell/assets/asset_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/brotli.h"
#include "shell/assets/media_type.h"
#include "support/page_fixtures.h"

namespace shell {
namespace {

using page_testing::expected_hash;
using page_testing::kFixture;
using page_testing::read_whole;

// The fixture's table as the build generates and compiles it (tests/CMakeLists.txt embeds
// tests/fixtures/page into this binary): every literal must give back the file's bytes.
TEST(EmbeddedTable, CompiledFixtureGivesBackTheFiles) {
  const PageAssets& page = embedded_page_assets();
  std::vector<std::string> keys;
  for (const EmbeddedAsset& asset : page.assets) {
    keys.emplace_back(asset.path);
    const Result<std::string> bytes = brotli_decompress(asset.data, asset.size);
    ASSERT_TRUE(bytes.has_value()) << asset.path;
    EXPECT_EQ(*bytes, read_whole(kFixture / asset.path.substr(1))) << asset.path;
    // The type is stored in the table, so this notices a table that no longer agrees with
    // media_type_for.
    EXPECT_EQ(asset.media_type, media_type_for(asset.path));
  }
  // Comparing the whole list also catches missing or extra files; an empty table would pass the
  // loop above unnoticed.
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/app.css", "/assets/app.js", "/index.html"}));
  // Copied into strings so that both sides of the comparison have the same type.
  const std::vector<std::string> hashes(page.script_hashes.begin(), page.script_hashes.end());
  EXPECT_EQ(hashes, std::vector<std::string>{expected_hash(read_whole(kFixture / "assets/app.js"))});
  ASSERT_EQ(page.inline_hashes.size(), 1u);
  EXPECT_EQ(page.inline_hashes[0].path, "/index.html");
  EXPECT_TRUE(page.inline_hashes[0].hashes.empty());
}

}  // namespace
}  // namespace shell
