// The built-in configuration: what the shell reads at start, and how the checker refuses
// faulty data instead of starting with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "config/app_config.h"
#include "shell/core/base64.h"
#include "config/embedded_data.h"
#include "shell/core/strict_json.h"

namespace {

using shell::Json;

// A deployment made for these tests. The key is a minisign public-key file (comment line,
// then "Ed" + 8-byte id + 32-byte key in base64) in base64 again, as the deployment holds it.
constexpr const char* kTestKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUYyRTNENEM1QjZBNzk4OApSV1NJZVdwYlREMHVIMEJWOHVaZHFh"
    "S0dQeFdXZnBHdkwrMGUvZ2tLMmRYbzIwbHpvb0tTcko5ZAo=";

// Builds a new object on each call, so a test can change or erase settings without affecting
// another. It leaves out "loopbackTesting", so the strict address rules apply unless a test adds
// that flag.
Json test_deployment() {
  return {{"downloadSiteUrl", "https://descargas.ejemplo.test"},
          {"updaterPubkey", kTestKey},
          {"cloudDatabaseUrl", "https://proyecto.nube.test"},
          {"cloudClientKey", "clave-de-prueba"},
          {"backendApiBase", "https://api.ejemplo.test/v2"}};
}

TEST(AppConfig, EmbeddedConfigurationBuilds) {
  auto config = config::build_app_config();
  // The streamed message is evaluated only when the assertion fails, so `error()` is not touched
  // on a valid configuration. The same pattern is used throughout these tests.
  ASSERT_TRUE(config) << config.error().message;

  EXPECT_EQ(config->product_name, "Corvela Tessaro");
  EXPECT_EQ(config->version, "1.6.16");
  EXPECT_EQ(config->identifier, "com.zelmora.corvelaEditor");
  EXPECT_EQ(config->package_name, "corvela-editor");
  EXPECT_EQ(config->authors, "Zelmora");
  EXPECT_EQ(config->description, "Corvela Tessaro — editor de notas liviano compatible con Corvela");
  EXPECT_EQ(config->dev_url, "http://127.0.0.1:1430/");

  // Whatever deployment this build embeds, the policy and the update endpoint are made from it.
  EXPECT_EQ(config->security_policy, config::content_security_policy(config->deployment));
  EXPECT_EQ(config->updater,
            Json({{"endpoints", {config->deployment.download_site_url + "/downloads/updater/latest.json"}},
                  {"pubkey", config->deployment.updater_pubkey}}));
  // Both totals are pinned, so granting or removing a command in either window group means
  // updating the number here. The folder group has 6 fewer than the main one.
  EXPECT_EQ(config->permissions.command_count(config::WindowGroup::Main), 118u);
  EXPECT_EQ(config->permissions.command_count(config::WindowGroup::Folder), 112u);
}

TEST(AppConfig, TheOneWindowIsMain) {
  auto config = config::build_app_config();
  ASSERT_TRUE(config) << config.error().message;
  // Must stop the test on failure, because `front()` on an empty list is undefined.
  ASSERT_EQ(config->windows.size(), 1u);
  const config::WindowConfig& w = config->windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Corvela Tessaro");
  // Compares all four sizes at once, in the order width, height, minimum width, minimum height.
  EXPECT_EQ(std::tie(w.width, w.height, w.min_width, w.min_height), std::tuple(1200, 800, 720, 480));
  // The switches as a window created with no options has them: the drops reach the page and
  // the zoom keys do nothing.
  const std::pair<const char*, bool> switches[] = {
      {"create_at_start", w.create_at_start}, {"resizable", w.resizable},       {"maximizable", w.maximizable},
      {"minimizable", w.minimizable},         {"closable", w.closable},         {"visible", w.visible},
      {"focus", w.focus},                     {"decorations", w.decorations},   {"shadow", w.shadow},
      {"transparent", !w.transparent},        {"maximized", !w.maximized},      {"fullscreen", !w.fullscreen},
      {"always_on_top", !w.always_on_top},    {"skip_taskbar", !w.skip_taskbar},
      {"drag_drop_by_shell", !w.drag_drop_by_shell}, {"zoom_hotkeys", !w.zoom_hotkeys},
      {"incognito", !w.incognito},            {"devtools_setting_given", !w.devtools_setting_given},
  };
  // Switches that should be off are stored negated in the table, so every entry is expected to be
  // true and the name tells which one is not. For example, `transparent` being false is stored as
  // true. A new switch has to be entered with the matching sign.
  for (const auto& [name, as_expected] : switches) EXPECT_TRUE(as_expected) << name;
}

// Each row changes one setting of a deployment that is otherwise valid, so a refusal can only come
// from that setting.
TEST(Deployment, SettingsAreChecked) {
  struct Case {
    const char* what;
    const char* key;
    Json value;  // null: the key is removed
    bool accepted;
  } cases[] = {
      {"the fixture itself", "cloudClientKey", "clave-de-prueba", true},
      {"api base with a path", "backendApiBase", "https://api.ejemplo.test/v2/", true},
      {"cloud endpoint with a trailing slash", "cloudDatabaseUrl", "https://proyecto.nube.test/", true},
      // The policy names scheme and host only, so anything it could not express is refused.
      {"plain http", "cloudDatabaseUrl", "http://proyecto.nube.test", false},
      {"explicit port", "backendApiBase", "https://api.ejemplo.test:8443", false},
      {"download site with a path", "downloadSiteUrl", "https://ejemplo.test/descargas", false},
      {"download site with a slash", "downloadSiteUrl", "https://ejemplo.test/", false},
      {"no host", "backendApiBase", "https:///v2", false},
      {"no scheme", "backendApiBase", "api.ejemplo.test", false},
      {"user information", "cloudDatabaseUrl", "https://yo@proyecto.nube.test", false},
      {"query", "downloadSiteUrl", "https://ejemplo.test?x=1", false},
      {"upper-case host", "downloadSiteUrl", "https://Ejemplo.test", false},
      {"host ending in a dot", "downloadSiteUrl", "https://ejemplo.test.", false},
      {"source separator in the path", "backendApiBase", "https://api.ejemplo.test/a;b", false},
      {"loopback without the test flag", "cloudDatabaseUrl", "http://127.0.0.1:54321", false},
      {"empty client key", "cloudClientKey", "", false},
      {"missing setting", "backendApiBase", nullptr, false},
      {"setting of wrong type", "cloudClientKey", 7, false},
      {"unknown setting", "analyticsUrl", "https://x.test", false},
      {"test flag of wrong type", "loopbackTesting", "true", false},
      // The update key: length, alphabet, the two lines, the Ed25519 key line.
      {"key one character short", "updaterPubkey", std::string(kTestKey).substr(1), false},
      {"key in the url-safe alphabet", "updaterPubkey", [] {
         // Swapping a character in place keeps the length right, which leaves the alphabet as the
         // only fault in this row.
         std::string key = kTestKey;
         key[10] = '_';
         return key;
       }(), false},
      {"key line not Ed", "updaterPubkey",
       "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUYyRTNENEM1QjZBNzk4OApXR1NJZVdwYlREMHVIMEJWOHVaZHFh"
       "S0dQeFdXZnBHdkwrMGUvZ2tLMmRYbzIwbHpvb0tTcko5ZAo=", false},
      {"key on the comment line", "updaterPubkey",
       "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUYyRTNENEM1QjZBNzk4OCBSV1NJZVdwYlREMHVIMEJWOHVaZHFh"
       "S0dQeFdXZnBHdkwrMGUvZ2tLMmRYbzIwbHpvb0tTcko5ZAoK", false},
      {"first line no untrusted comment", "updaterPubkey",
       "dHJ1c3RlZCBjb21tZW50OiBtaW5pc2lnbiBwdWJsaWMga2V5IDFGMkUzRDRDNUI2QTc5ODh4eApSV1NJZVdwYlREMHVIMEJWOHVaZHFh"
       "S0dQeFdXZnBHdkwrMGUvZ2tLMmRYbzIwbHpvb0tTcko5ZAo=", false},
  };
  for (const Case& c : cases) {
    // Starts again from the fixture for each row, so that changes do not pile up.
    Json settings = test_deployment();
    // Null in the table means "remove the key", so no row can test a setting that is present and
    // null.
    if (c.value.is_null()) {
      settings.erase(c.key);
    } else {
      // Assignment also creates a key that was not there, which is how the rows for "analyticsUrl"
      // and "loopbackTesting" add a setting instead of replacing one.
      settings[c.key] = c.value;
    }
    auto deployment = config::parse_deployment(settings);
    // `error()` may be read only when there is no deployment, hence the conditional inside the
    // message.
    EXPECT_EQ(deployment.has_value(), c.accepted) << c.what << (deployment ? "" : ": " + deployment.error().message);
  }
}

// Canonical means that each byte string has just one accepted text. In "RWQ=" three characters
// carry 18 bits, 16 of them make the two bytes "Ed" and the last two are zero. "RWR=" gives the
// same two bytes but leaves the bits 01 over, so it is refused.
TEST(Base64, DecodesOnlyCanonicalStandardText) {
  struct Case {
    const char* text;
    // `nullopt` stands for a refusal; an empty string is a successful decoding of empty text, as
    // in the first row.
    std::optional<std::string> bytes;
  } cases[] = {
      {"", ""},
      {"RWQ=", "Ed"},
      {"RWRO", "EdN"},
      {"RWR+/w==", "Ed~\xff"},  // both characters beyond the letters and digits
      {"RWR-_w==", std::nullopt},  // the URL-safe alphabet is another encoding
      {"RWQ", std::nullopt},       // unpadded
      {"RW=Q", std::nullopt},      // padding inside
      {"RWR=", std::nullopt},      // bits left over after the last byte
      {"R===", std::nullopt},
      {"RWQ=\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::decode_base64(c.text), c.bytes) << c.text;
  }
}

// The steps share one `settings` object, so every later check also depends on the values set
// earlier.
TEST(Deployment, LoopbackTestFlagAdmitsLocalServicesOnly) {
  Json settings = test_deployment();
  settings["loopbackTesting"] = true;
  settings["cloudDatabaseUrl"] = "http://127.0.0.1:54321";
  settings["downloadSiteUrl"] = "http://localhost:8081";
  auto deployment = config::parse_deployment(settings);
  ASSERT_TRUE(deployment) << deployment.error().message;
  EXPECT_TRUE(deployment->loopback_testing);
  // The port is kept in the stored address.
  EXPECT_EQ(deployment->cloud_database_url, "http://127.0.0.1:54321");

  // The flag opens plain http and ports to loopback hosts, not to anyone else.
  settings["backendApiBase"] = "http://api.ejemplo.test:8080";
  EXPECT_FALSE(config::parse_deployment(settings));
  // Besides testing a loopback address with a path, this puts the setting back to an accepted
  // value. Without it the last refusal could come from this setting instead of the download site.
  settings["backendApiBase"] = "http://localhost:8080/api";
  EXPECT_TRUE(config::parse_deployment(settings));
  // The flag loosens scheme and port only; a path on the download site is still refused.
  settings["downloadSiteUrl"] = "http://localhost:8081/x";
  EXPECT_FALSE(config::parse_deployment(settings));
}

// Runs on the deployment embedded in this build rather than on the fixture, so a faulty file is
// reported here by itself.
TEST(Deployment, TheEmbeddedDeploymentIsValid) {
  auto settings = shell::parse_strict_json(config::embedded::deployment_json(), "deployment");
  ASSERT_TRUE(settings) << settings.error().message;
  auto deployment = config::parse_deployment(*settings);
  EXPECT_TRUE(deployment) << deployment.error().message;
}

TEST(AppConfig, BundleIconsArePngsOfTheirNamedSize) {
  auto app = shell::parse_strict_json(config::embedded::app_json(), "app.json");
  ASSERT_TRUE(app);
  // A missing key turns into null on this lookup, and null counts as empty, so the next assertion
  // catches an absent list as well as an empty one. The reference points into `app`, which has to
  // outlive the loop.
  const Json& icons = (*app)["bundle"]["icons"];
  ASSERT_FALSE(icons.empty());
  for (const Json& icon : icons) {
    std::string name = icon.get<std::string>();
    // Icon names are relative to the config folder of the source tree, so the test needs that tree
    // at run time.
    std::ifstream file(std::string(TESSARO_SOURCE_DIR) + "/config/" + name, std::ios::binary);
    ASSERT_TRUE(file) << name;
    // 24 bytes reach just to the end of the image size in a PNG: 8 of signature, 4 of chunk
    // length, 4 of chunk type, then 4 each for width and height. The buffer starts as zeros, so a
    // shorter file fails a comparison below instead of leaving stale data.
    std::string header(24, '\0');
    file.read(header.data(), 24);
    ASSERT_EQ(header.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
    auto be32 = [&](std::size_t at) {
      std::uint32_t value = 0;
      // PNG stores numbers with the highest byte first, so 00 00 01 00 reads as 256. The cast to
      // unsigned keeps a byte of 0x80 or more from being sign-extended and spoiling the bits
      // already shifted in.
      for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(header[i]);
      return value;
    };
    // "icons/128x128@2x.png" is drawn at twice the size its name gives.
    std::uint32_t side = std::stoul(name.substr(name.find('/') + 1)) * (name.find("@2x") != std::string::npos ? 2 : 1);
    EXPECT_EQ(be32(16), side) << name;
    EXPECT_EQ(be32(20), side) << name;
  }
}

// Faulty data, one fault per row, made from the embedded files. Each must give an error value
// that says where the fault is, never a configuration and never an exception.
struct Fault {
  const char* what;
  // Receives the raw source texts and both parsed documents, and changes whichever one the fault
  // belongs in.
  std::function<void(config::ConfigSources&, Json& app, Json& deployment)> apply;
  const char* error_contains;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it
// must stay in the same namespace as `Fault`. Without it a failing row would be shown as raw
// bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.what; }

class AppConfigFaults : public testing::TestWithParam<Fault> {};

TEST_P(AppConfigFaults, AreReportedAsErrors) {
  config::ConfigSources sources = config::embedded_sources();
  auto app = shell::parse_strict_json(sources.app, "app.json");
  ASSERT_TRUE(app);
  // The fixture is used in place of the embedded deployment, so the result of a row does not
  // depend on what this build embeds.
  Json deployment = test_deployment();
  // Declared at test scope so that the dumped texts last as long as `sources` is used, even where
  // a member merely views its text.
  std::string app_text, deployment_text;
  // Rows either edit the parsed documents or replace a text of `sources` outright.
  const std::string_view original_app = sources.app, original_deployment = sources.deployment;
  GetParam().apply(sources, *app, deployment);
  // An unchanged text means that the row worked on the parsed document, if on this one at all, so
  // the document is written back. A text the row replaced is kept as it is; faults such as a
  // duplicate key or trailing text can only be given that way, since a parsed document cannot hold
  // them.
  if (sources.app == original_app) sources.app = app_text = app->dump();
  if (sources.deployment == original_deployment) sources.deployment = deployment_text = deployment.dump();

  // Declared outside the macro below because a variable made inside its statement would end with
  // it.
  shell::Result<config::AppConfig> config;
  EXPECT_NO_THROW(config = config::build_app_config(sources));
  ASSERT_FALSE(config) << GetParam().what;
  // Looks for a part of the message, so a row pins down only the words that locate its fault.
  EXPECT_NE(config.error().message.find(GetParam().error_contains), std::string::npos)
      << GetParam().what << ": " << config.error().message;
}

// Every row runs as a test of its own, so one failure does not hide the rest. The lambdas take
// `auto&` parameters and leave unnamed those they do not need. A new row should break one thing
// only, or its expected text may be preempted by another error.
INSTANTIATE_TEST_SUITE_P(
    Table, AppConfigFaults,
    testing::Values(
        // Syntax: the library would keep the last of two keys silently.
        Fault{"duplicate key", [](auto& s, auto&, auto&) { s.app = R"({"version": "1.6.16", "version": "2.0.0"})"; },
              "duplicate key \"version\""},
        Fault{"not JSON", [](auto& s, auto&, auto&) { s.permissions = "{\"core:default\": "; }, "permissions.json"},
        Fault{"trailing text", [](auto& s, auto&, auto&) { s.deployment = "{} {}"; }, "deployment file"},
        // Identity and build settings.
        Fault{"version not semantic", [](auto&, auto& a, auto&) { a["version"] = "1.6"; }, "\"version\""},
        Fault{"version with leading zero", [](auto&, auto& a, auto&) { a["version"] = "1.06.16"; }, "\"version\""},
        Fault{"version of wrong type", [](auto&, auto& a, auto&) { a["version"] = 1.6; }, "\"version\" must be a string"},
        Fault{"unparsable dev url", [](auto&, auto& a, auto&) { a["build"]["devUrl"] = "127.0.0.1:1430"; }, "devUrl"},
        Fault{"unknown top-level setting", [](auto&, auto& a, auto&) { a["themeColor"] = "#fff"; },
              "unknown setting \"themeColor\""},
        // Windows.
        Fault{"window setting missing", [](auto&, auto& a, auto&) { a["windows"][0].erase("minWidth"); },
              "windows[0]: \"minWidth\" is missing"},
        Fault{"window size of wrong type", [](auto&, auto& a, auto&) { a["windows"][0]["width"] = "1200"; },
              "\"width\" must be an integer"},
        Fault{"a maximum size the host does not offer", [](auto&, auto& a, auto&) { a["windows"][0]["maxWidth"] = 1600; },
              "\"maxWidth\" must be null"},
        Fault{"devtools set by the window", [](auto&, auto& a, auto&) { a["windows"][0]["devtools"] = true; },
              "\"devtools\""},
        Fault{"page from an outside address",
              [](auto&, auto& a, auto&) { a["windows"][0]["url"] = "https://ejemplo.test/"; }, "the url"},
        Fault{"two windows with one label",
              [](auto&, auto& a, auto&) { a["windows"].push_back(a["windows"][0]); }, "two windows"},
        // Security policy and update settings.
        Fault{"unknown policy placeholder",
              [](auto&, auto& a, auto&) { a["security"]["csp"][5]["sources"].push_back("{origin:cloudClientKey}"); },
              "unknown placeholder"},
        Fault{"a second plugin with settings",
              [](auto&, auto& a, auto&) { a["plugins"]["fs"] = Json::object(); }, "unknown setting \"fs\""},
        Fault{"unknown update placeholder",
              [](auto&, auto& a, auto&) { a["plugins"]["updater"]["pubkey"] = "{updaterKey}"; }, "placeholder"},
        // Deployment and permissions are checked on the same path.
        Fault{"plain http download site",
              [](auto&, auto&, auto& d) { d["downloadSiteUrl"] = "http://descargas.ejemplo.test"; }, "downloadSiteUrl"},
        Fault{"capability with a bad window pattern",
              [](auto& s, auto&, auto&) {
                // Replaces the embedded capabilities with a single one that is complete apart from
                // its pattern: "*" is not read as "every window" but refused.
                s.capabilities = {R"({"identifier": "x", "description": "", "windows": ["*"], "permissions": []})"};
              },
              "names no window group"}));

}  // namespace
