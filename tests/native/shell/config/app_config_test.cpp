// The built-in configuration: what the shell reads at start, and how the checker refuses
// faulty data instead of starting with it.
#include "shell/config/app_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "shell/config/embedded_data.h"
#include "shell/config/version.h"
#include "shell/core/strict_json.h"
#include "support/test_deployment.h"

namespace {

using shell::Json;
using testing_support::kTestKey;
using testing_support::test_deployment;

// Called without sources, build_app_config reads the embedded data. The literal values here have
// to change together with that data, while the policy and the updater settings are recomputed from
// whatever deployment was built in.
TEST(AppConfig, EmbeddedConfigurationBuilds) {
  auto config = config::build_app_config();
  // The lines below dereference config, so a failed build has to end the test here and print its
  // message.
  ASSERT_TRUE(config) << config.error().message;

  EXPECT_EQ(config->product_name, "Corvela Tessaro");
  // The embedded app.json and the build read the same file.
  EXPECT_EQ(config->version, config::kVersion);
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
  // The main group may use nine commands more than the folder group. A different count shows that
  // an edit to the permission data has widened or narrowed what a group may call, even if nothing
  // else fails.
  EXPECT_EQ(config->permissions.command_count(config::WindowGroup::Main), 123u);
  EXPECT_EQ(config->permissions.command_count(config::WindowGroup::Folder), 114u);
}

TEST(AppConfig, TheOneWindowIsMain) {
  auto config = config::build_app_config();
  ASSERT_TRUE(config) << config.error().message;
  ASSERT_EQ(config->windows.size(), 1u);
  // The size was asserted just above, so front() has an element to refer to; the reference is
  // valid as long as config lives.
  const config::WindowConfig& w = config->windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Corvela Tessaro");
  // The window opens at 1200 by 800 and can shrink to 720 by 480.
  EXPECT_EQ(std::tie(w.width, w.height, w.min_width, w.min_height), std::tuple(1200, 800, 720, 480));
  // The switches as a window created with no options has them: the drops reach the page and
  // the zoom keys do nothing.
  // clang-format off: a table in columns
  const std::pair<const char*, bool> switches[] = {
      {"create_at_start", w.create_at_start}, {"resizable", w.resizable},       {"maximizable", w.maximizable},
      {"minimizable", w.minimizable},         {"closable", w.closable},         {"visible", w.visible},
      {"focus", w.focus},                     {"decorations", w.decorations},   {"shadow", w.shadow},
      {"transparent", !w.transparent},        {"maximized", !w.maximized},      {"fullscreen", !w.fullscreen},
      {"always_on_top", !w.always_on_top},    {"skip_taskbar", !w.skip_taskbar},
      {"drag_drop_by_shell", !w.drag_drop_by_shell}, {"zoom_hotkeys", !w.zoom_hotkeys},
      {"incognito", !w.incognito},            {"devtools_setting_given", !w.devtools_setting_given},
  };
  // clang-format on
  for (const auto& [name, as_expected] : switches) EXPECT_TRUE(as_expected) << name;
}

// The icon names come from the embedded app.json but the pictures are read from the source tree,
// which must therefore still be in place when the test runs.
TEST(AppConfig, BundleIconsArePngsOfTheirNamedSize) {
  auto app = shell::parse_strict_json(config::embedded::app_json(), "app.json");
  ASSERT_TRUE(app);
  const Json& icons = (*app)["bundle"]["icons"];
  // With an empty list the loop would pass without having checked a single icon.
  ASSERT_FALSE(icons.empty());
  for (const Json& icon : icons) {
    std::string name = icon.get<std::string>();
    std::ifstream file(std::string(TESSARO_SOURCE_DIR) + "/config/" + name, std::ios::binary);
    ASSERT_TRUE(file) << name;
    // A PNG begins with an 8-byte signature, followed by the length and type of its first chunk, 4
    // bytes each. The width is then at offset 16 and the height at 20, so 24 bytes are enough for
    // both.
    std::string header(24, '\0');
    // A shorter file leaves zeros in the rest of the buffer, so the checks below fail without
    // reading outside it.
    file.read(header.data(), 24);
    ASSERT_EQ(header.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
    auto be32 = [&](std::size_t at) {
      std::uint32_t value = 0;
      // Big-endian: the bytes 00 00 01 00 give 256. Without the cast, a byte of 0x80 or more could
      // be a negative char and would set all the higher bits.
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
  // Label of the row, used when gtest prints the parameter and in the failure messages.
  const char* what;
  // Makes the row's change, either in a parsed document or in a text of the sources. A text
  // assigned to sources.app or sources.deployment wins over the parsed document. Permissions and
  // capabilities have no parsed form here, so rows change them in the sources.
  std::function<void(config::ConfigSources&, Json& app, Json& deployment)> apply;
  // A part of the expected message, enough to show where the fault is; the wording around it may
  // change.
  const char* error_contains;
};

// gtest finds this through the parameter's type, so it must stay in the same namespace as Fault.
// Without it a row would be printed as raw bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.what; }

// Has no state of its own; it ties the one test body to the rows instantiated below.
class AppConfigFaults : public testing::TestWithParam<Fault> {};

TEST_P(AppConfigFaults, AreReportedAsErrors) {
  config::ConfigSources sources = config::embedded_sources();
  auto app = shell::parse_strict_json(sources.app, "app.json");
  ASSERT_TRUE(app);
  // Rows start from a fixed test deployment, so their outcome does not depend on the one this
  // build embeds.
  Json deployment = test_deployment();
  // The dumped texts need an owner that lasts until build_app_config has read them; a view of a
  // temporary dump() would dangle.
  std::string app_text, deployment_text;
  // Rows either edit the parsed documents or replace a text of `sources` outright.
  const std::string_view original_app = sources.app, original_deployment = sources.deployment;
  GetParam().apply(sources, *app, deployment);
  // Only an unchanged text is replaced by the dumped document. A row that set its own text must
  // keep it, because a parsed object cannot hold a fault such as a duplicate key.
  if (sources.app == original_app) sources.app = app_text = app->dump();
  // This also happens for rows that leave the deployment alone, which is how the test deployment
  // takes the place of the embedded one.
  if (sources.deployment == original_deployment) sources.deployment = deployment_text = deployment.dump();

  // Declared outside the macro so that the checks after it can read the result.
  shell::Result<config::AppConfig> config;
  EXPECT_NO_THROW(config = config::build_app_config(sources));
  // An ASSERT, because error() below is meaningful only when there is no configuration.
  ASSERT_FALSE(config) << GetParam().what;
  EXPECT_NE(config.error().message.find(GetParam().error_contains), std::string::npos)
      << GetParam().what << ": " << config.error().message;
}

// The lambdas take sources, app and deployment in that order and leave unused ones unnamed. Rows
// that index windows[0] or csp[5] rely on the order of the embedded app.json: in a shorter csp
// list, operator[] would fill the gap with nulls, and the row could then meet a different error
// from the one it expects.
INSTANTIATE_TEST_SUITE_P(
    Table, AppConfigFaults,
    testing::Values(
        // Syntax: the library would keep the last of two keys silently.
        Fault{"duplicate key", [](auto& s, auto&, auto&) { s.app = R"({"version": "1.6.16", "version": "2.0.0"})"; },
              "duplicate key \"version\""},
        Fault{"not JSON", [](auto& s, auto&, auto&) { s.permissions = "{\"core:default\": "; }, "permissions.json"},
        Fault{"trailing text", [](auto& s, auto&, auto&) { s.deployment = "{} {}"; }, "deployment file"},
        // Identity and build settings.
        Fault{"icon not embedded", [](auto&, auto& a, auto&) { a["bundle"]["icons"].push_back("icons/64x64.png"); },
              "bundle.icons: \"icons/64x64.png\" is not embedded"},
        Fault{"version not semantic", [](auto&, auto& a, auto&) { a["version"] = "1.6"; }, "\"version\""},
        Fault{"version with leading zero", [](auto&, auto& a, auto&) { a["version"] = "1.06.16"; }, "\"version\""},
        Fault{"version of wrong type", [](auto&, auto& a, auto&) { a["version"] = 1.6; },
              "\"version\" must be a string"},
        Fault{"unparsable dev url", [](auto&, auto& a, auto&) { a["build"]["devUrl"] = "127.0.0.1:1430"; }, "devUrl"},
        Fault{"unknown top-level setting", [](auto&, auto& a, auto&) { a["themeColor"] = "#fff"; },
              "unknown setting \"themeColor\""},
        // Windows.
        Fault{"window setting missing", [](auto&, auto& a, auto&) { a["windows"][0].erase("minWidth"); },
              "windows[0]: \"minWidth\" is missing"},
        Fault{"window size of wrong type", [](auto&, auto& a, auto&) { a["windows"][0]["width"] = "1200"; },
              "\"width\" must be an integer"},
        Fault{"a maximum size the host does not offer",
              [](auto&, auto& a, auto&) { a["windows"][0]["maxWidth"] = 1600; }, "\"maxWidth\" must be null"},
        Fault{"devtools set by the window", [](auto&, auto& a, auto&) { a["windows"][0]["devtools"] = true; },
              "\"devtools\""},
        Fault{"page from an outside address",
              [](auto&, auto& a, auto&) { a["windows"][0]["url"] = "https://ejemplo.test/"; }, "the url"},
        Fault{"two windows with one label", [](auto&, auto& a, auto&) { a["windows"].push_back(a["windows"][0]); },
              "two windows"},
        // Security policy and update settings.
        Fault{"unknown policy placeholder",
              [](auto&, auto& a, auto&) { a["security"]["csp"][5]["sources"].push_back("{origin:cloudClientKey}"); },
              "unknown placeholder"},
        Fault{"a second plugin with settings", [](auto&, auto& a, auto&) { a["plugins"]["fs"] = Json::object(); },
              "unknown setting \"fs\""},
        Fault{"unknown update placeholder",
              [](auto&, auto& a, auto&) { a["plugins"]["updater"]["pubkey"] = "{updaterKey}"; }, "placeholder"},
        // Deployment and permissions are checked on the same path.
        Fault{"plain http download site",
              [](auto&, auto&, auto& d) { d["downloadSiteUrl"] = "http://descargas.ejemplo.test"; }, "downloadSiteUrl"},
        Fault{"capability with a bad window pattern",
              [](auto& s, auto&, auto&) {
                // Replaces the whole list instead of adding to it, so the other capabilities play
                // no part and the pattern "*" is what gets refused.
                s.capabilities = {R"({"identifier": "x", "description": "", "windows": ["*"], "permissions": []})"};
              },
              "names no window group"}));

}  // namespace
