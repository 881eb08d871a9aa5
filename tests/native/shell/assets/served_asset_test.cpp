/*
 * Asks serve_asset for paths of small pages held in memory and checks status, headers and body.
 * The page supplies the files and their hashes, and a callback turns a list of hashes into the
 * policy header. HTML goes through that callback and scripts do not. A path such as /notes/today,
 * which matches no file, gets the entry document, and data that cannot be decompressed gives an
 * error instead of a response.
 */
#include "shell/assets/served_asset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/asset_table.h"
#include "support/page_fixtures.h"

namespace shell {
namespace {

using page_testing::TestPage;

TEST(ServeAsset, HtmlCarriesThePolicyWithScriptAndInlineHashes) {
  const TestPage site({{"/index.html", "<p>entry</p>", "text/html"},
                       {"/help.html", "<script>go()</script>", "text/html"},
                       {"/assets/a.js", "a()", "text/javascript"}},
                      {"'sha256-AAA='", "'sha256-BBB='"}, {{"/help.html", {"'sha256-INLINE='"}}, {"/index.html", {}}});
  // Keeps each list the callback receives, so both its content and the number of calls can be
  // checked.
  std::vector<std::vector<std::string>> asked;
  const PolicyForHashes policy_for = [&](const std::vector<std::string>& hashes) {
    asked.push_back(hashes);
    std::string policy = "script-src 'self'";
    for (const std::string& hash : hashes) policy += " " + hash;
    return policy;
  };

  // No file has this path, so the entry document answers with status 200 and not 404.
  const Result<AssetResponse> entry = serve_asset(site.page(), "/notes/today", policy_for);
  ASSERT_TRUE(entry.has_value()) << entry.error().message;
  EXPECT_EQ(entry->status, 200);
  EXPECT_EQ(entry->media_type, "text/html");
  EXPECT_EQ(entry->body, "<p>entry</p>");
  const std::vector<std::pair<std::string, std::string>> entry_headers = {
      {"Content-Security-Policy", "script-src 'self' 'sha256-AAA=' 'sha256-BBB='"},
      {"X-Content-Type-Options", "nosniff"}};
  EXPECT_EQ(entry->headers, entry_headers);

  // /help resolves to /help.html. Its own inline hash comes after the two script hashes, while the
  // entry page above got only those two.
  const Result<AssetResponse> help = serve_asset(site.page(), "/help", policy_for);
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->body, "<script>go()</script>");
  // Asserted because reading asked[1] from a shorter vector would be out of bounds.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], (std::vector<std::string>{"'sha256-AAA='", "'sha256-BBB='", "'sha256-INLINE='"}));

  const Result<AssetResponse> script = serve_asset(site.page(), "/assets/a.js", policy_for);
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(script->media_type, "text/javascript");
  EXPECT_EQ(script->body, "a()");
  const std::vector<std::pair<std::string, std::string>> plain = {{"X-Content-Type-Options", "nosniff"}};
  EXPECT_EQ(script->headers, plain);
  EXPECT_EQ(asked.size(), 2u) << "a script is served without asking for a policy";
}

TEST(ServeAsset, NotFoundOnlyWithoutEntryDocument) {
  // Without /index.html there is nothing to fall back to, so "/" gives a 404. That is still a
  // response in the Result, not an error.
  const TestPage site({{"/assets/a.js", "a()", "text/javascript"}});
  const PolicyForHashes policy_for = [](const std::vector<std::string>&) { return "p"; };
  const Result<AssetResponse> missing = serve_asset(site.page(), "/", policy_for);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "");

  const Result<AssetResponse> found = serve_asset(site.page(), "/assets/a.js", policy_for);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->status, 200);
}

TEST(ServeAsset, CorruptEntryIsAnErrorNamingTheFile) {
  static constexpr unsigned char kJunk[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
  // The entry is made by hand so that its data can be bytes that do not decompress.
  const EmbeddedAsset assets[] = {{"/index.html", kJunk, sizeof kJunk, "text/html"}};
  const PageAssets page{assets, {}, {}};
  const Result<AssetResponse> out = serve_asset(page, "/", [](const std::vector<std::string>&) { return "p"; });
  ASSERT_FALSE(out.has_value());
  // The request was for "/", yet the message starts with the file it resolved to.
  EXPECT_TRUE(out.error().message.starts_with("/index.html: ")) << out.error().message;
}

}  // namespace
}  // namespace shell
