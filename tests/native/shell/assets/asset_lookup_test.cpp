/*
 * Checks how a requested address becomes one of the page's embedded files. resolve_request strips
 * the query and fragment, decodes percent escapes, and then tries the exact key, the key with
 * ".html", the key with "/index.html", and last the entry document. find_asset is the strict
 * lookup and does none of this. Each test builds a small page of its own and compares the key of
 * the file found.
 */
#include "shell/assets/asset_lookup.h"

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

// Turns a null result into text, so a table row can expect "(none)" and a failure prints the key
// that was found instead of a pointer.
std::string key_or_none(const EmbeddedAsset* asset) { return asset == nullptr ? "(none)" : std::string(asset->path); }

TEST(ResolveRequest, FallsBackInTheDesignedOrder) {
  const TestPage site({{"/index.html", "<p>entry</p>", "text/html"},
                       {"/assets/x.js", "x()", "text/javascript"},
                       {"/docs/index.html", "<p>docs</p>", "text/html"},
                       {"/about.html", "<p>about</p>", "text/html"},
                       {"/guide.html", "<p>guide</p>", "text/html"},
                       {"/guide/index.html", "<p>guide index</p>", "text/html"}});
  struct Case {
    std::string_view request;
    std::string_view expected;
  };
  // "/about/" loses its "/" and matches once ".html" is added. "/guide" could match both
  // guide.html and guide/index.html, and ".html" wins because it is tried first. "/docs//" still
  // ends in "/" after one is removed, matches nothing and gets the entry document. A refused
  // address gets no file at all, not even that one.
  const Case cases[] = {
      // The entry document under all its names.
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"index.html", "/index.html"},
      // Exact keys, with or without the leading "/", and one trailing "/" removed.
      {"/assets/x.js", "/assets/x.js"},
      {"assets/x.js", "/assets/x.js"},
      {"/assets/x.js/", "/assets/x.js"},
      // ".html" added, then "/index.html" added, in that order.
      {"/about", "/about.html"},
      {"/about/", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/guide", "/guide.html"},
      {"/guide/index.html", "/guide/index.html"},
      // Anything else is an address inside the page: the entry document.
      {"/notes", "/index.html"},
      {"/notes/2024/plan.md", "/index.html"},
      {"/assets/missing.js", "/index.html"},
      {"/ASSETS/x.js", "/index.html"},
      // Only one trailing "/" is removed.
      {"/docs//", "/index.html"},
      {"//", "/index.html"},
      // Query and fragment are not part of the path.
      {"/assets/x.js?v=2", "/assets/x.js"},
      {"/assets/x.js#top", "/assets/x.js"},
      {"/about?x=/y#z", "/about.html"},
      {"/?tab=1", "/index.html"},
      // Percent-decoding; a "%" without two hex digits stays a "%".
      {"/%61bout", "/about.html"},
      {"/assets/%78.js", "/assets/x.js"},
      {"/100%", "/index.html"},
      {"/%zz/%4", "/index.html"},
      // An encoded "/" or NUL is refused.
      {"/assets%2Fx.js", "(none)"},
      {"/docs%2f", "(none)"},
      {"/index.html%00", "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_or_none(resolve_request(site.page(), c.request)), c.expected) << "request \"" << c.request << "\"";
  }
}

// The last fallback needs "/index.html" among the files. Without it an unknown address gives null,
// while adding ".html" still works, as "/about" shows.
TEST(ResolveRequest, WithoutEntryDocumentOnlyExactFilesAreFound) {
  const TestPage site({{"/assets/x.js", "x()", "text/javascript"}, {"/about.html", "<p>about</p>", "text/html"}});
  EXPECT_EQ(resolve_request(site.page(), "/"), nullptr);
  EXPECT_EQ(resolve_request(site.page(), ""), nullptr);
  EXPECT_EQ(resolve_request(site.page(), "/notes"), nullptr);
  EXPECT_EQ(key_or_none(resolve_request(site.page(), "/assets/x.js")), "/assets/x.js");
  EXPECT_EQ(key_or_none(resolve_request(site.page(), "/about")), "/about.html");
}

TEST(FindAsset, MatchesWholeKeysOnly) {
  // Three keys begin with "/a", so a comparison by prefix would mix them up. The last key has
  // UTF-8 letters of two bytes each, which must match byte for byte.
  const TestPage site({{"/a", "1", "text/plain"},
                       {"/a/b", "2", "text/plain"},
                       {"/ab", "3", "text/plain"},
                       {"/\xC3\xA9t\xC3\xA9.txt", "4", "text/plain"}});
  EXPECT_EQ(key_or_none(find_asset(site.page(), "/a")), "/a");
  EXPECT_EQ(key_or_none(find_asset(site.page(), "/a/b")), "/a/b");
  EXPECT_EQ(key_or_none(find_asset(site.page(), "/ab")), "/ab");
  EXPECT_EQ(key_or_none(find_asset(site.page(), "/\xC3\xA9t\xC3\xA9.txt")), "/\xC3\xA9t\xC3\xA9.txt");
  EXPECT_EQ(find_asset(site.page(), "/"), nullptr);
  // Removing the trailing "/" is left to resolve_request. Here it makes a different key.
  EXPECT_EQ(find_asset(site.page(), "/a/"), nullptr);
  EXPECT_EQ(find_asset(site.page(), "/abc"), nullptr);
  EXPECT_EQ(find_asset(site.page(), "/A"), nullptr);
  EXPECT_EQ(find_asset(site.page(), "a"), nullptr);
}

}  // namespace
}  // namespace shell
