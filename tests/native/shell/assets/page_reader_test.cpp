/*
 * Points read_page at directories on disk and checks the files it lists, their compressed bodies,
 * the script hashes and the inline hashes of each page. The first test reads the fixture; the
 * other two build small trees in a TempDir, symlinks included. Expected hashes are computed from
 * the source text by a shared helper.
 */
#include "shell/assets/page_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/brotli.h"
#include "support/page_fixtures.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using page_testing::bytes_of;
using page_testing::expected_hash;
using page_testing::kFixture;
using page_testing::read_whole;
using page_testing::TempDir;
using page_testing::write_whole;

TEST(ReadPage, EmbedsTheFixtureWithHashesComputedOverTheFiles) {
  const Result<PageContents> page = read_page(kFixture);
  ASSERT_TRUE(page.has_value()) << page.error().describe();

  std::vector<std::pair<std::string, std::string>> keys_and_types;
  for (const PageFile& file : page->files) keys_and_types.emplace_back(file.key, file.media_type);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/assets/app.css", "text/css"}, {"/assets/app.js", "text/javascript"}, {"/index.html", "text/html"}};
  EXPECT_EQ(keys_and_types, expected);

  for (const PageFile& file : page->files) {
    // Bodies are compared after decompression, so the test does not depend on the exact compressed
    // bytes.
    const Result<std::string> bytes = brotli_decompress(bytes_of(file.compressed), file.compressed.size());
    ASSERT_TRUE(bytes.has_value()) << file.key;
    // The key's leading slash has to go: joined as it is, it would be an absolute path and replace
    // kFixture.
    EXPECT_EQ(*bytes, read_whole(kFixture / file.key.substr(1))) << file.key;
  }

  EXPECT_EQ(page->script_hashes, std::vector<std::string>{expected_hash(read_whole(kFixture / "assets/app.js"))});
  // A page without inline scripts still has an entry, with an empty list of hashes.
  ASSERT_EQ(page->inline_hashes.size(), 1u);
  EXPECT_EQ(page->inline_hashes[0].key, "/index.html");
  EXPECT_TRUE(page->inline_hashes[0].hashes.empty());
}

TEST(ReadPage, HashesInlineScriptsPerPageAndSkipsSymlinks) {
  const TempDir dist;
  write_whole(dist.path() / "index.html", "<p>entry</p>");
  // Three scripts must give two hashes: the repeated a() counts once, and the CRLF of the third is
  // hashed as a single LF.
  write_whole(dist.path() / "help/index.html", "<script>a()</script><script>a()</script><script>\r\nb()</script>");
  write_whole(dist.path() / "z.js", "z()");
  // If links were followed, /linked.js and /linked-dir/index.html would turn up among the keys
  // below.
  fs::create_symlink(dist.path() / "z.js", dist.path() / "linked.js");
  fs::create_directory_symlink(dist.path() / "help", dist.path() / "linked-dir");

  const Result<PageContents> page = read_page(dist.path());
  ASSERT_TRUE(page.has_value()) << page.error().describe();
  std::vector<std::string> keys;
  for (const PageFile& file : page->files) keys.push_back(file.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"/help/index.html", "/index.html", "/z.js"}));
  EXPECT_EQ(page->script_hashes, std::vector<std::string>{expected_hash("z()")});

  ASSERT_EQ(page->inline_hashes.size(), 2u);
  // Entries follow key order, not the order of writing: "/help" sorts before "/index".
  EXPECT_EQ(page->inline_hashes[0].key, "/help/index.html");
  EXPECT_EQ(page->inline_hashes[0].hashes, (std::vector<std::string>{expected_hash("a()"), expected_hash("\nb()")}));
  EXPECT_EQ(page->inline_hashes[1].key, "/index.html");
  EXPECT_TRUE(page->inline_hashes[1].hashes.empty());
}

TEST(ReadPage, RefusesADistWithoutEntryDocument) {
  const TempDir dist;
  write_whole(dist.path() / "assets/a.js", "a()");
  // The name index.html exists here, but only as a link, and a link does not count as the entry
  // document.
  fs::create_symlink(dist.path() / "assets/a.js", dist.path() / "index.html");
  const Result<PageContents> page = read_page(dist.path());
  ASSERT_FALSE(page.has_value());
  EXPECT_NE(page.error().message.find(dist.path().string()), std::string::npos);
}

}  // namespace
}  // namespace shell
