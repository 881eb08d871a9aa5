// The page's content security policy and the hashes added to it when a page is served.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/config/security_policy.h"

namespace {

// A release-like deployment with three different hosts, so that each address can be recognised in
// the policy. The API base has a path on purpose: the policy must name the origin only.
config::Deployment fixture_deployment() {
  config::Deployment d;
  d.download_site_url = "https://descargas.corvela.test";
  d.cloud_database_url = "https://abcd1234.nube.test";
  d.cloud_client_key = "clave";
  d.backend_api_base = "https://api.corvela.test/v1/base";
  d.updater_pubkey = "";
  return d;
}

TEST(ContentSecurityPolicy, IsTheNineDirectivesByteForByte) {
  // This build is not the development build: a page script must not reach whatever listens
  // on the development server's port.
  EXPECT_EQ(config::content_security_policy(fixture_deployment()),
            "default-src 'self'; "
            "script-src 'self' 'unsafe-inline'; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob: https:; "
            "font-src 'self' data:; "
            "connect-src 'self' "
            "https://abcd1234.nube.test wss://abcd1234.nube.test https://descargas.corvela.test "
            "https://api.corvela.test; "
            "media-src 'self' blob:; "
            "object-src 'none'; "
            "base-uri 'self'");
}

TEST(ContentSecurityPolicy, OnlyTheDevelopmentBuildListsTheDevelopmentServer) {
  using shell::Json;
  // The development sources stand between two ordinary ones, so the release text also shows that
  // dropping them leaves no gap or double space.
  const Json directives = Json::array({{{"directive", "connect-src"},
                                        {"sources",
                                         {"'self'", "{devServer:ws://127.0.0.1:1430}",
                                          "{devServer:http://127.0.0.1:1430}", "{origin:downloadSiteUrl}"}}}});
  // The build is passed in, which lets one test binary check both results.
  EXPECT_EQ(config::render_security_policy(directives, fixture_deployment(), config::PolicyBuild::release),
            "connect-src 'self' https://descargas.corvela.test");
  // In the development build the text after "devServer:" is used as written, in its listed place.
  EXPECT_EQ(config::render_security_policy(directives, fixture_deployment(), config::PolicyBuild::development),
            "connect-src 'self' ws://127.0.0.1:1430 http://127.0.0.1:1430 https://descargas.corvela.test");
  // A directive made only of development sources would allow nothing in a release: refused.
  const Json only_dev = Json::array({{{"directive", "connect-src"}, {"sources", {"{devServer:ws://127.0.0.1:1430}"}}}});
  EXPECT_FALSE(config::render_security_policy(only_dev, fixture_deployment(), config::PolicyBuild::release));
}

TEST(ContentSecurityPolicy, LoopbackTestAddressesKeepTheirSchemeAndPort) {
  // A test build's stand-in services listen on a loopback port over plain http; the policy
  // must name exactly those origins or the page could not reach them.
  config::Deployment d = fixture_deployment();
  // The flag is set on the struct directly, as parse_deployment is not involved here; the
  // addresses below follow the form it accepts with the flag on.
  d.loopback_testing = true;
  d.cloud_database_url = "http://127.0.0.1:54321";
  d.download_site_url = "http://localhost:8081";
  std::string policy = config::content_security_policy(d);
  // The cloud address gives an http and a ws source with the same port, while the API keeps https.
  // The leading space and the closing semicolon in the searched text make sure that whole sources
  // are matched and that nothing follows the last one.
  EXPECT_NE(policy.find(" http://127.0.0.1:54321 ws://127.0.0.1:54321 http://localhost:8081 "
                        "https://api.corvela.test;"),
            std::string::npos)
      << policy;
}

// Without a scheme no origin can be formed. The function returns plain text with no room for an
// error, so the failure becomes a policy that allows nothing, not one with a source left out.
TEST(ContentSecurityPolicy, FailsClosedWhenAnAddressDoesNotRender) {
  config::Deployment d = fixture_deployment();
  d.backend_api_base = "api.corvela.test";
  EXPECT_EQ(config::content_security_policy(d), "default-src 'none'");
}

// Hashes go after the sources already in script-src, in the order given, and the other directives
// stay byte for byte the same. The rows cover script-src in the middle, at the end where no
// semicolon follows, and absent.
TEST(ContentSecurityPolicy, ScriptHashesJoinScriptSrcOnly) {
  const std::string policy = "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self'";
  struct Case {
    const char* what;
    std::string policy;
    std::vector<std::string> hashes;
    std::string expected;
  } cases[] = {
      {"no hashes", policy, {}, policy},
      {"two hashes in order",
       policy,
       {"'sha256-AAAA'", "'sha256-BBBB'"},
       "default-src 'self'; script-src 'self' 'unsafe-inline' 'sha256-AAAA' 'sha256-BBBB'; style-src 'self'"},
      {"script-src last",
       "default-src 'self'; script-src 'self'",
       {"'sha256-CC'"},
       "default-src 'self'; script-src 'self' 'sha256-CC'"},
      // A directive whose name only begins like script-src is another directive.
      {"script-src-elem untouched",
       "script-src-elem 'self'; script-src 'self'",
       {"'sha256-DD'"},
       "script-src-elem 'self'; script-src 'self' 'sha256-DD'"},
      // Adding script-src here would drop the 'self' that scripts inherit from default-src.
      {"no script-src", "default-src 'self'", {"'sha256-EE'"}, "default-src 'self'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(config::with_script_hashes(c.policy, c.hashes), c.expected) << c.what;
  }
}

// Sources are separated by spaces and directives by semicolons, so either character inside a
// source would change the meaning of the text: "'self' data:" would read as two sources. The
// placeholder rows show that a setting must be an address and that the form must be known.
TEST(ContentSecurityPolicy, RenderRefusesMalformedDirectives) {
  using shell::Json;
  // The deployment itself renders well, as the tests above show, so a refusal comes from the
  // directives.
  config::Deployment d = fixture_deployment();
  struct Case {
    const char* what;
    Json directives;
  } cases[] = {
      {"empty list", Json::array()},
      {"no sources", Json::array({{{"directive", "default-src"}, {"sources", Json::array()}}})},
      {"source that ends the directive", Json::array({{{"directive", "default-src"}, {"sources", {"'self';"}}}})},
      {"source with a space", Json::array({{{"directive", "default-src"}, {"sources", {"'self' data:"}}}})},
      {"upper-case name", Json::array({{{"directive", "Default-Src"}, {"sources", {"'self'"}}}})},
      {"placeholder for a non-address",
       Json::array({{{"directive", "connect-src"}, {"sources", {"{origin:updaterPubkey}"}}}})},
      {"unknown placeholder form",
       Json::array({{{"directive", "connect-src"}, {"sources", {"{host:cloudDatabaseUrl}"}}}})},
      {"development source with a space",
       Json::array({{{"directive", "connect-src"}, {"sources", {"'self'", "{devServer:ws://a b}"}}}})},
      {"extra member", Json::array({{{"directive", "default-src"}, {"sources", {"'self'"}}, {"report", true}}})},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(config::render_security_policy(c.directives, d)) << c.what;
  }
}

}  // namespace
