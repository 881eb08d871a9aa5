// The embedded page: lookup of request paths, decompression, the answer served, and the
// build-time generator over a small dist/.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/asset_lookup.h"
#include "shell/assets/asset_table.h"
#include "shell/assets/brotli.h"
#include "shell/assets/inline_scripts.h"
#include "shell/assets/media_type.h"
#include "shell/assets/page_reader.h"
#include "shell/assets/served_asset.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Sizes the output with the encoder's worst-case bound, so one call is enough, then trims it.
// `size` carries the capacity in and the written length out. The default quality favours speed;
// tests that care about a dense or a quick result pass their own.
std::string compress(std::string_view bytes, int quality = 5) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                        bytes.size(),
                                        reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        &size, reinterpret_cast<std::uint8_t*>(out.data()));
  // A non-fatal check, because ASSERT_TRUE returns without a value and so cannot be used in a
  // function that returns a string.
  EXPECT_TRUE(ok);
  out.resize(size);
  return out;
}

// The pointer is borrowed: it holds only while `s` is alive and unchanged, and the caller passes
// the length separately because the bytes may contain NULs.
const unsigned char* bytes_of(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Binary mode keeps the bytes exact for hashing and comparing. A file that cannot be opened reads
// as an empty string rather than failing here.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates missing parent directories, so a test can name a nested file directly. The temporary
// stream is closed at the end of the statement, which puts the bytes on disk before the caller
// reads the directory.
void write_whole(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// SHA-256 as a CSP source, computed here without the generator's code.
std::string expected_hash(std::string_view bytes) {
  // sodium_init returns 0 the first time and 1 when already initialised, so repeated calls pass;
  // only -1 is a failure.
  EXPECT_GE(sodium_init(), 0);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The length macro counts the terminating NUL, which lets `b64` be appended as a C string: 32
  // digest bytes give 44 characters plus the NUL. The ORIGINAL variant is standard base64 with "="
  // padding.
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

  // Moves the texts into the deques first and builds the tables out of views into them. Only
  // `files` is sorted; script hashes and inline hashes stay in the order the caller gives.
  explicit TestPage(std::vector<File> files, std::vector<std::string> script_hashes = {},
                    InlineHashes inline_hashes = {}) {
    // Byte order of the paths, so "/guide.html" comes before "/guide/index.html" because "."
    // (0x2E) is less than "/" (0x2F).
    std::ranges::sort(files, {}, &File::path);
    for (File& file : files) {
      const std::string& data = blobs_.emplace_back(compress(file.content));
      // Short strings keep their characters inside the string object itself, so moving the object
      // would leave the view dangling. The view must therefore be taken from the stored element,
      // not from `file`.
      const std::string& path = texts_.emplace_back(std::move(file.path));
      const std::string& type = texts_.emplace_back(std::move(file.media_type));
      assets_.push_back({path, bytes_of(data), data.size(), type});
    }
    for (std::string& hash : script_hashes) script_hashes_.push_back(texts_.emplace_back(hash));
    for (auto& [path, hashes] : inline_hashes) {
      // The list is filled completely before `inline_` refers to it, since a later push_back could
      // move its elements.
      auto& views = inline_views_.emplace_back();
      for (std::string& hash : hashes) views.push_back(texts_.emplace_back(hash));
      inline_.push_back({texts_.emplace_back(path), views});
    }
    // Assigned last, when the three vectors have stopped growing and their storage no longer
    // moves.
    page_ = {assets_, script_hashes_, inline_};
  }
  // A copy would hold views into the strings of the object it was copied from, and would dangle
  // once that one is destroyed.
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;

  // The page and every view reached through it are valid only as long as this TestPage lives.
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

// Turns a lookup result into text, so a failed comparison prints the key. The marker cannot be
// mistaken for a key, as the keys in these tables start with "/".
std::string key_or_none(const EmbeddedAsset* asset) {
  return asset == nullptr ? "(none)" : std::string(asset->path);
}

// --- resolving request paths ---------------------------------------------------------------

TEST(ResolveRequest, FallsBackInTheDesignedOrder) {
  // Both "/guide.html" and "/guide/index.html" exist so that the order of the two fallbacks shows:
  // "/guide" has to give the first. "/docs" has just the index form and "/about" just the ".html"
  // form.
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
  // With an entry document present, an unknown path gives "/index.html", so "(none)" here means
  // refused, not missing. Traced: "/about?x=/y#z" is cut at "?" to "/about", has no exact key, and
  // matches with ".html" added. "/docs//" loses one "/" and becomes "/docs/", which matches in
  // none of the forms and ends at the entry document.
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
  // The request is added to the message because all cases share one EXPECT line.
  for (const Case& c : cases) {
    EXPECT_EQ(key_or_none(resolve_request(site.page(), c.request)), c.expected)
        << "request \"" << c.request << "\"";
  }
}

// Without "/index.html" the last fallback has nothing to return and the result is null. The
// earlier steps still apply, so "/about" continues to find "/about.html".
TEST(ResolveRequest, WithoutEntryDocumentOnlyExactFilesAreFound) {
  const TestPage site({{"/assets/x.js", "x()", "text/javascript"},
                       {"/about.html", "<p>about</p>", "text/html"}});
  EXPECT_EQ(resolve_request(site.page(), "/"), nullptr);
  EXPECT_EQ(resolve_request(site.page(), ""), nullptr);
  EXPECT_EQ(resolve_request(site.page(), "/notes"), nullptr);
  EXPECT_EQ(key_or_none(resolve_request(site.page(), "/assets/x.js")), "/assets/x.js");
  EXPECT_EQ(key_or_none(resolve_request(site.page(), "/about")), "/about.html");
}

// find_asset takes the key as it is: no "/" added or removed, no case folding, no fallback. The
// keys share prefixes, so a comparison that stopped at the shorter length would confuse "/a",
// "/a/b" and "/ab". The UTF-8 key begins with a byte above 0x7F after the "/"; std::string
// compares characters as unsigned, so it sorts last.
TEST(FindAsset, MatchesWholeKeysOnly) {
  const TestPage site({{"/a", "1", "text/plain"},
                       {"/a/b", "2", "text/plain"},
                       {"/ab", "3", "text/plain"},
                       {"/\xC3\xA9t\xC3\xA9.txt", "4", "text/plain"}});
  EXPECT_EQ(key_or_none(find_asset(site.page(), "/a")), "/a");
  EXPECT_EQ(key_or_none(find_asset(site.page(), "/a/b")), "/a/b");
  EXPECT_EQ(key_or_none(find_asset(site.page(), "/ab")), "/ab");
  EXPECT_EQ(key_or_none(find_asset(site.page(), "/\xC3\xA9t\xC3\xA9.txt")),
            "/\xC3\xA9t\xC3\xA9.txt");
  EXPECT_EQ(find_asset(site.page(), "/"), nullptr);
  EXPECT_EQ(find_asset(site.page(), "/a/"), nullptr);
  EXPECT_EQ(find_asset(site.page(), "/abc"), nullptr);
  EXPECT_EQ(find_asset(site.page(), "/A"), nullptr);
  EXPECT_EQ(find_asset(site.page(), "a"), nullptr);
}

// --- decompression -------------------------------------------------------------------------

TEST(BrotliDecompress, RoundTripsWhatTheEncoderWrote) {
  // About 244 KB that starts "0,7919,5831,". The largest product, 49999 * 7919, is near 396
  // million and fits an int.
  std::string text;
  for (int i = 0; i < 50000; ++i) text += std::to_string(i * 7919 % 10007) + ',';
  // Pushed as a character, because appending a literal would stop at the NUL. The text after it
  // shows that the length, not a terminator, decides where the output ends.
  text.push_back('\0');
  text += "after a NUL";
  const std::string packed = compress(text, 11);
  const Result<std::string> out = brotli_decompress(bytes_of(packed), packed.size());
  ASSERT_TRUE(out.has_value()) << out.error().message;
  EXPECT_EQ(*out, text);

  // Empty content still compresses to a stream of at least one byte. Its result is a valid empty
  // string, unlike the zero-length blob that the next test expects to be refused.
  const std::string empty = compress("");
  const Result<std::string> none = brotli_decompress(bytes_of(empty), empty.size());
  ASSERT_TRUE(none.has_value()) << none.error().message;
  EXPECT_EQ(*none, "");
}

// Each blob fails in a different way. The cut stream is good up to its last three bytes, so the
// decoder has to notice that the end is missing; the one with "extra" decodes fully, so leftover
// input must count as an error too.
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
    // The error may be read only when there is no value, so a case that wrongly succeeds is
    // reported above and skipped here.
    if (!out) {
      EXPECT_TRUE(out.error().message.starts_with("brotli: ")) << out.error().message;
    }
  }
}

TEST(BrotliDecompress, StopsAtTheSizeCap) {
  // The cap is inclusive: 100 bytes pass with a cap of 100 and are refused with 99.
  const std::string hundred = compress(std::string(100, 'z'));
  EXPECT_TRUE(brotli_decompress(bytes_of(hundred), hundred.size(), 100).has_value());
  EXPECT_FALSE(brotli_decompress(bytes_of(hundred), hundred.size(), 99).has_value());

  // A small blob that would expand past the real cap: refused, not allocated.
  const std::string bomb = compress(std::string(kMaxAssetBytes + 1, '\0'), 1);
  // Under 1 MiB of input, so the refusal below has to come from the size of the output. Zeros
  // compress well enough for this even at quality 1.
  ASSERT_LT(bomb.size(), 1u << 20);
  const Result<std::string> out = brotli_decompress(bytes_of(bomb), bomb.size());
  ASSERT_FALSE(out.has_value());
  // Ties the failure to the cap; a damaged stream would also be an error, but with another
  // message.
  EXPECT_NE(out.error().message.find("larger than"), std::string::npos);
}

// --- the answer served ---------------------------------------------------------------------

TEST(ServeAsset, HtmlCarriesThePolicyWithScriptAndInlineHashes) {
  // "/help.html" has an inline hash of its own while "/index.html" has an empty list, so a hash
  // leaking from one page to the other would change the headers compared below.
  const TestPage site({{"/index.html", "<p>entry</p>", "text/html"},
                       {"/help.html", "<script>go()</script>", "text/html"},
                       {"/assets/a.js", "a()", "text/javascript"}},
                      {"'sha256-AAA='", "'sha256-BBB='"},
                      {{"/help.html", {"'sha256-INLINE='"}}, {"/index.html", {}}});
  // Records the hash list of every policy request, which shows both what was asked for and how
  // often.
  std::vector<std::vector<std::string>> asked;
  const PolicyForHashes policy_for = [&](const std::vector<std::string>& hashes) {
    asked.push_back(hashes);
    std::string policy = "script-src 'self'";
    for (const std::string& hash : hashes) policy += " " + hash;
    return policy;
  };

  // An address inside the page: it falls back to the entry document and is answered with 200, not
  // with a redirect or a 404.
  const Result<AssetResponse> entry = serve_asset(site.page(), "/notes/today", policy_for);
  ASSERT_TRUE(entry.has_value()) << entry.error().message;
  EXPECT_EQ(entry->status, 200);
  EXPECT_EQ(entry->media_type, "text/html");
  EXPECT_EQ(entry->body, "<p>entry</p>");
  const std::vector<std::pair<std::string, std::string>> entry_headers = {
      {"Content-Security-Policy", "script-src 'self' 'sha256-AAA=' 'sha256-BBB='"},
      {"X-Content-Type-Options", "nosniff"}};
  // Compares the whole list, so an extra header or a different order fails as well.
  EXPECT_EQ(entry->headers, entry_headers);

  const Result<AssetResponse> help = serve_asset(site.page(), "/help", policy_for);
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->body, "<script>go()</script>");
  // Fatal, because the next check reads asked[1].
  ASSERT_EQ(asked.size(), 2u);
  // The hashes shared by the whole page come first, then those of the requested document.
  EXPECT_EQ(asked[1], (std::vector<std::string>{"'sha256-AAA='", "'sha256-BBB='",
                                                "'sha256-INLINE='"}));

  const Result<AssetResponse> script = serve_asset(site.page(), "/assets/a.js", policy_for);
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(script->media_type, "text/javascript");
  EXPECT_EQ(script->body, "a()");
  const std::vector<std::pair<std::string, std::string>> plain = {
      {"X-Content-Type-Options", "nosniff"}};
  EXPECT_EQ(script->headers, plain);
  EXPECT_EQ(asked.size(), 2u) << "a script is served without asking for a policy";
}

// A missing file is a normal answer with status 404 and an empty body; the Result still holds a
// value. Errors are kept for entries that cannot be decoded, as in the next test.
TEST(ServeAsset, NotFoundOnlyWithoutEntryDocument) {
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
  // Static storage, so the table entry can point at the bytes directly without a TestPage, which
  // would compress its content into a valid stream.
  static constexpr unsigned char kJunk[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
  const EmbeddedAsset assets[] = {{"/index.html", kJunk, sizeof kJunk, "text/html"}};
  const PageAssets page{assets, {}, {}};
  const Result<AssetResponse> out =
      serve_asset(page, "/", [](const std::vector<std::string>&) { return "p"; });
  ASSERT_FALSE(out.has_value());
  // The path is put in front of the decoder's message, so the error tells which entry is damaged.
  EXPECT_TRUE(out.error().message.starts_with("/index.html: ")) << out.error().message;
}

// --- generator pieces ----------------------------------------------------------------------

TEST(InlineScripts, FindsTheTextsABrowserWouldHash) {
  struct Case {
    std::string_view what;
    std::string_view html;
    std::vector<std::string> expected;
  };
  // A CSP hash must match the text the browser hashes, so the extraction follows HTML parsing:
  // newlines are normalised first, making "a()\r\nb()\rc()" into "a()\nb()\nc()", and other
  // whitespace stays. A script with a src attribute, even an empty one, contributes nothing.
  // Inside a script only its own end tag closes the text, so "</d" is ordinary content.
  const Case cases[] = {
      {"a built page", "<!doctype html><script type=module src=\"./a.js\"></script><p>x</p>", {}},
      {"plain inline", "<head><script>go(1)</script></head>", {"go(1)"}},
      {"module and upper case", "<SCRIPT type=\"module\">import './a.js'</Script >",
       {"import './a.js'"}},
      {"two in order", "<script>a()</script><p></p><script>\nb()\n</script>", {"a()", "\nb()\n"}},
      {"src, even empty, means no inline text", "<script src=\"\">ignored()</script>", {}},
      {"src unquoted and upper case", "<script SRC=a.js>ignored()</script>", {}},
      {"other attributes are not src", "<script data-src=\"a.js\" id=src>run()</script>",
       {"run()"}},
      {"'>' inside a quoted attribute", "<script data-x=\"a>b\">run()</script>", {"run()"}},
      {"empty script is never run", "<script></script><script type=module></script>", {}},
      {"CRLF and CR become LF", "<script>a()\r\nb()\rc()</script>", {"a()\nb()\nc()"}},
      {"in a comment", "<!-- <script>no()</script> --><script>yes()</script>", {"yes()"}},
      {"inside raw text elements",
       "<style>a::after{content:\"<script>no()</script>\"}</style>"
       "<textarea><script>no()</script></textarea><title><script>no()</script></title>",
       {}},
      {"a longer tag name is not script", "<scripts>no()</scripts>", {}},
      {"a '<' in the script text", "<script>if (a < b && c</d) go()</script>",
       {"if (a < b && c</d) go()"}},
      {"unterminated runs to the end", "<script>tail()", {"tail()"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inline_script_texts(c.html), c.expected) << c.what;
  }
}

TEST(MediaType, ByExtension) {
  // The extension is what follows the last "." of the last path segment, compared without case. So
  // "index.js.map" counts as "map", "archive.tar.gz" as the unlisted "gz", and the dot in
  // "/dir.js/file" is ignored. A name that is nothing but a dot and letters, like "/.js", has no
  // extension.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-AbC123.js", "text/javascript"},
      {"/worker.mjs", "text/javascript"},
      {"/assets/index.css", "text/css"},
      {"/logo.png", "image/png"},
      {"/LOGO.PNG", "image/png"},
      {"/a.jpg", "image/jpeg"},
      {"/a.jpeg", "image/jpeg"},
      {"/a.gif", "image/gif"},
      {"/a.svg", "image/svg+xml"},
      {"/a.webp", "image/webp"},
      {"/favicon.ico", "image/x-icon"},
      {"/data.json", "application/json"},
      {"/assets/index.js.map", "application/json"},
      {"/f.woff", "font/woff"},
      {"/f.woff2", "font/woff2"},
      {"/f.ttf", "font/ttf"},
      {"/f.otf", "font/otf"},
      {"/m.wasm", "application/wasm"},
      {"/robots.txt", "text/plain"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
      {"/.js", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(media_type_for(name), type) << name;
}

// --- the generator over a dist/ ------------------------------------------------------------

class TempDir {
 public:
  // ADD_FAILURE records the problem without returning, since the fatal gtest macros cannot be used
  // in a constructor.
  TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string and `path_` is
    // taken from it afterwards.
    std::string pattern = (fs::path(testing::TempDir()) / "page-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  // The error_code overload keeps a failed cleanup from throwing out of the destructor. remove_all
  // deletes symlinks themselves and does not follow them to their targets.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same directory a second time, possibly while the other object still
  // uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path kFixture = fs::path(TESSARO_SOURCE_DIR) / "tests/fixtures/page";

TEST(ReadPage, EmbedsTheFixtureWithHashesComputedOverTheFiles) {
  const Result<PageContents> page = read_page(kFixture);
  ASSERT_TRUE(page.has_value()) << page.error().describe();

  std::vector<std::pair<std::string, std::string>> keys_and_types;
  for (const PageFile& file : page->files) keys_and_types.emplace_back(file.key, file.media_type);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/assets/app.css", "text/css"},
      {"/assets/app.js", "text/javascript"},
      {"/index.html", "text/html"}};
  // Files come out ordered by key, whatever order the directory listing gives.
  EXPECT_EQ(keys_and_types, expected);

  for (const PageFile& file : page->files) {
    const Result<std::string> bytes =
        brotli_decompress(bytes_of(file.compressed), file.compressed.size());
    ASSERT_TRUE(bytes.has_value()) << file.key;
    // The leading "/" has to go: joining an absolute path with operator/ would discard kFixture
    // and read from the file system root.
    EXPECT_EQ(*bytes, read_whole(kFixture / file.key.substr(1))) << file.key;
  }

  // Only the script file is hashed here; the stylesheet and the HTML document add nothing to this
  // list.
  EXPECT_EQ(page->script_hashes,
            std::vector<std::string>{expected_hash(read_whole(kFixture / "assets/app.js"))});
  // An HTML file without inline scripts still gets an entry, with an empty list.
  ASSERT_EQ(page->inline_hashes.size(), 1u);
  EXPECT_EQ(page->inline_hashes[0].key, "/index.html");
  EXPECT_TRUE(page->inline_hashes[0].hashes.empty());
}

TEST(ReadPage, HashesInlineScriptsPerPageAndSkipsSymlinks) {
  const TempDir dist;
  write_whole(dist.path() / "index.html", "<p>entry</p>");
  // Three scripts but two distinct texts: the repeated "a()" yields one hash, and "\r\nb()" is
  // hashed as "\nb()".
  write_whole(dist.path() / "help/index.html",
              "<script>a()</script><script>a()</script><script>\r\nb()</script>");
  write_whole(dist.path() / "z.js", "z()");
  // The links point at real files inside the same directory, so following them would add
  // "/linked.js" and "/linked-dir/index.html" to the keys below.
  fs::create_symlink(dist.path() / "z.js", dist.path() / "linked.js");
  fs::create_directory_symlink(dist.path() / "help", dist.path() / "linked-dir");

  const Result<PageContents> page = read_page(dist.path());
  ASSERT_TRUE(page.has_value()) << page.error().describe();
  std::vector<std::string> keys;
  for (const PageFile& file : page->files) keys.push_back(file.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"/help/index.html", "/index.html", "/z.js"}));
  EXPECT_EQ(page->script_hashes, std::vector<std::string>{expected_hash("z()")});

  ASSERT_EQ(page->inline_hashes.size(), 2u);
  EXPECT_EQ(page->inline_hashes[0].key, "/help/index.html");
  // Order of first appearance in the document, with the duplicate dropped.
  EXPECT_EQ(page->inline_hashes[0].hashes,
            (std::vector<std::string>{expected_hash("a()"), expected_hash("\nb()")}));
  EXPECT_EQ(page->inline_hashes[1].key, "/index.html");
  EXPECT_TRUE(page->inline_hashes[1].hashes.empty());
}

TEST(ReadPage, RefusesADistWithoutEntryDocument) {
  const TempDir dist;
  write_whole(dist.path() / "assets/a.js", "a()");
  // The link resolves to an existing file, so the refusal shows that a symlink does not count as
  // the entry document.
  fs::create_symlink(dist.path() / "assets/a.js", dist.path() / "index.html");
  const Result<PageContents> page = read_page(dist.path());
  ASSERT_FALSE(page.has_value());
  // The message must name the directory, so that a failed build says which dist was meant.
  EXPECT_NE(page.error().message.find(dist.path().string()), std::string::npos);
}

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
    // The type stored in the table agrees with what media_type_for gives for the same path.
    EXPECT_EQ(asset.media_type, media_type_for(asset.path));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/app.css", "/assets/app.js", "/index.html"}));
  // Copied into owned strings so that the list can be compared with the expected vector.
  const std::vector<std::string> hashes(page.script_hashes.begin(), page.script_hashes.end());
  EXPECT_EQ(hashes,
            std::vector<std::string>{expected_hash(read_whole(kFixture / "assets/app.js"))});
  ASSERT_EQ(page.inline_hashes.size(), 1u);
  EXPECT_EQ(page.inline_hashes[0].path, "/index.html");
  EXPECT_TRUE(page.inline_hashes[0].hashes.empty());
}

// The tool itself, as the build runs it.
struct ToolRun {
  // -1 when the tool did not exit by itself, for example when a signal ended it.
  int exit_code;
  std::string stderr_text;
};

// Runs the tool through the shell and waits for it. Stderr goes to `log`, which is truncated on
// each run, so the text returned belongs to this run alone and one log path can be reused.
ToolRun run_tool(const fs::path& dist, const fs::path& out, const fs::path& log) {
  // Single quotes keep a path with spaces together as one argument.
  const auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };
  const std::string command = quoted(EMBED_PAGE_TOOL) + " " + quoted(dist) + " " +
                              quoted(out) + " 2>" + quoted(log);
  // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning only after
  // WIFEXITED says the process exited normally.
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole(log)};
}

// Two runs write to different file names and must agree byte for byte, so neither the output path
// nor anything that varies between runs may end up in the table.
TEST(EmbedPageTool, WritesTheSameTableEveryTime) {
  const TempDir work;
  const fs::path first = work.path() / "first.cpp";
  const fs::path second = work.path() / "second.cpp";
  ASSERT_EQ(run_tool(kFixture, first, work.path() / "log").exit_code, 0);
  ASSERT_EQ(run_tool(kFixture, second, work.path() / "log").exit_code, 0);

  const std::string table = read_whole(first);
  EXPECT_EQ(table, read_whole(second));
  EXPECT_NE(table.find("const PageAssets& embedded_page_assets()"), std::string::npos);
  EXPECT_NE(table.find(expected_hash(read_whole(kFixture / "assets/app.js"))), std::string::npos);
  // Data arrays are numbered in key order from 0: app.css is 0, app.js is 1 and index.html is 2.
  EXPECT_NE(table.find("{\"/index.html\", kData2, "), std::string::npos);
  // After a successful run no temporary file may remain beside the output.
  EXPECT_FALSE(fs::exists(work.path() / "first.cpp.tmp"));
}

// The failure has to be readable in a build log and leave nothing behind: a non-zero exit code, a
// single line on stderr that names the directory, and no output file that a later build step could
// take for a finished table.
TEST(EmbedPageTool, RefusesADistWithoutIndexInOneErrorLine) {
  const TempDir work;
  write_whole(work.path() / "dist/assets/a.js", "a()");
  const fs::path out = work.path() / "table.cpp";
  const ToolRun run = run_tool(work.path() / "dist", out, work.path() / "log");
  EXPECT_NE(run.exit_code, 0);
  EXPECT_TRUE(run.stderr_text.starts_with("error: ")) << run.stderr_text;
  // Exactly one newline means one complete line, with no further output after it.
  EXPECT_EQ(std::ranges::count(run.stderr_text, '\n'), 1) << run.stderr_text;
  EXPECT_NE(run.stderr_text.find((work.path() / "dist").string()), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace shell
