// The release manifest.
#include "shell/updater/manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/core/json.h"

namespace {

using shell::Json;
using namespace shell::updater;

// A complete manifest that the tests take as their starting point. The two platforms differ in
// both url and signature, so reading the wrong entry would show.
Json full_manifest() {
  return {{"version", "1.6.17"},
          {"notes", "Arreglos"},
          {"pub_date", "2026-01-15T10:00:00Z"},
          {"platforms",
           {{"windows-x86_64", {{"signature", "d2luZG93cw=="}, {"url", "https://descargas.test/w.exe"}}},
            {"linux-x86_64", {{"signature", "bGludXg="}, {"url", "https://descargas.test/corvela-tessaro"}}}}}};
}

TEST(UpdaterManifest, ReadsThisPlatformsEntry) {
  auto manifest = parse_manifest(full_manifest().dump());
  ASSERT_TRUE(manifest) << manifest.error().message;
  EXPECT_EQ(manifest->version, "1.6.17");
  EXPECT_EQ(manifest->semver.patch, 17u);
  EXPECT_EQ(manifest->notes, "Arreglos");
  EXPECT_EQ(manifest->pub_date, "2026-01-15T10:00:00Z");
  EXPECT_EQ(manifest->url, "https://descargas.test/corvela-tessaro");
  // The signature is handed on as the text it was. Parsing the manifest does not decode or verify
  // it.
  EXPECT_EQ(manifest->signature, "bGludXg=");

  // An absent member and one set to null are treated alike: both optional texts come out empty.
  Json minimal = full_manifest();
  minimal.erase("notes");
  minimal["pub_date"] = nullptr;
  minimal["channel"] = "stable";  // members the updater does not know are passed over
  auto bare = parse_manifest(minimal.dump());
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_FALSE(bare->notes);
  EXPECT_FALSE(bare->pub_date);
}

TEST(UpdaterManifest, RefusesWhatItCannotTrust) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // a part of the error text
  };
  // Applies one edit to a fresh copy of the full manifest, so every case has a single defect and
  // no edit leaks into the next.
  auto edited = [](auto edit) {
    Json manifest = full_manifest();
    edit(manifest);
    return manifest.dump();
  };
  // The first three cases fail while the text is being read as JSON, a repeated key included, so
  // neither of the two versions is picked. The later ones are valid JSON of the wrong shape, and
  // their error names the member at fault. An empty signature gives the same error as an absent
  // one would.
  const Case cases[] = {
      {"not JSON", "{\"version\": \"1.6.17\",", "the update manifest"},
      {"an HTML error page", "<html>502</html>", "the update manifest"},
      {"a key named twice", R"({"version": "1.6.17", "version": "9.0.0", "platforms": {}})", "the update manifest"},
      {"an array", "[]", "is not a JSON object"},
      {"no version", edited([](Json& m) { m.erase("version"); }), "needs a text \"version\""},
      {"a numeric version", edited([](Json& m) { m["version"] = 1.7; }), "needs a text \"version\""},
      {"a v-prefixed version", edited([](Json& m) { m["version"] = "v1.6.17"; }), "is not a semantic version"},
      {"notes not a text", edited([](Json& m) { m["notes"] = Json::array(); }), "\"notes\" is not a text"},
      {"no platforms", edited([](Json& m) { m.erase("platforms"); }), "no \"platforms\""},
      {"no entry for this platform", edited([](Json& m) { m["platforms"].erase("linux-x86_64"); }),
       "no entry for linux-x86_64"},
      {"entry not an object", edited([](Json& m) { m["platforms"]["linux-x86_64"] = "x"; }), "is not an object"},
      {"no url", edited([](Json& m) { m["platforms"]["linux-x86_64"].erase("url"); }), "needs a text \"url\""},
      {"empty signature", edited([](Json& m) { m["platforms"]["linux-x86_64"]["signature"] = ""; }),
       "needs a text \"signature\""},
  };
  for (const Case& c : cases) {
    auto manifest = parse_manifest(c.text);
    // An accepted manifest has no error to read, so the test stops here before the next line asks
    // for it.
    ASSERT_FALSE(manifest) << c.name;
    EXPECT_NE(manifest.error().message.find(c.error), std::string::npos) << c.name << ": " << manifest.error().message;
  }
}

}  // namespace
