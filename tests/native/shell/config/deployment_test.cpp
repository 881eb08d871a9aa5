// The deployment settings built into the program.
#include "shell/config/deployment.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/config/app_config.h"
#include "shell/config/embedded_data.h"
#include "shell/core/strict_json.h"
#include "support/test_deployment.h"

namespace {

using shell::Json;
using testing_support::kTestKey;
using testing_support::test_deployment;

// Each row takes the valid fixture and changes a single setting, so a refusal can be traced to
// that setting alone. The accepted rows show the two places where more than scheme and host may
// stand: a path on the API base, and a closing slash on the cloud endpoint.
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
      {"key in the url-safe alphabet", "updaterPubkey",
       [] {
         // Swapping one character keeps the length right, so this row can fail on the alphabet
         // alone; the row above drops a character and covers the length.
         std::string key = kTestKey;
         key[10] = '_';
         return key;
       }(),
       false},
      {"key line not Ed", "updaterPubkey",
       "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUYyRTNENEM1QjZBNzk4OApXR1NJZVdwYlREMHVIMEJWOHVaZHFh"
       "S0dQeFdXZnBHdkwrMGUvZ2tLMmRYbzIwbHpvb0tTcko5ZAo=",
       false},
      {"key on the comment line", "updaterPubkey",
       "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUYyRTNENEM1QjZBNzk4OCBSV1NJZVdwYlREMHVIMEJWOHVaZHFh"
       "S0dQeFdXZnBHdkwrMGUvZ2tLMmRYbzIwbHpvb0tTcko5ZAoK",
       false},
      {"first line no untrusted comment", "updaterPubkey",
       "dHJ1c3RlZCBjb21tZW50OiBtaW5pc2lnbiBwdWJsaWMga2V5IDFGMkUzRDRDNUI2QTc5ODh4eApSV1NJZVdwYlREMHVIMEJWOHVaZHFh"
       "S0dQeFdXZnBHdkwrMGUvZ2tLMmRYbzIwbHpvb0tTcko5ZAo=",
       false},
  };
  // The settings are built anew for every row, otherwise the fault of one row would still be there
  // in the next and hide what that one tests.
  for (const Case& c : cases) {
    Json settings = test_deployment();
    // A null value stands for a missing member. Storing it instead would test a member of the
    // wrong type.
    if (c.value.is_null()) {
      settings.erase(c.key);
    } else {
      // Assigning through the key also adds a member the fixture lacks, which is how
      // "analyticsUrl" gets in as an unknown setting.
      settings[c.key] = c.value;
    }
    auto deployment = config::parse_deployment(settings);
    // The error is read only after a failed parse, since a successful result holds none.
    EXPECT_EQ(deployment.has_value(), c.accepted) << c.what << (deployment ? "" : ": " + deployment.error().message);
  }
}

// The steps share one settings object and build on each other, so their order matters: each
// refusal must come from the line just before it, with everything else acceptable.
TEST(Deployment, LoopbackTestFlagAdmitsLocalServicesOnly) {
  Json settings = test_deployment();
  settings["loopbackTesting"] = true;
  settings["cloudDatabaseUrl"] = "http://127.0.0.1:54321";
  settings["downloadSiteUrl"] = "http://localhost:8081";
  auto deployment = config::parse_deployment(settings);
  // This has to stop the test on failure, because the next lines read through the result.
  ASSERT_TRUE(deployment) << deployment.error().message;
  EXPECT_TRUE(deployment->loopback_testing);
  EXPECT_EQ(deployment->cloud_database_url, "http://127.0.0.1:54321");

  // The flag opens plain http and ports to loopback hosts, not to anyone else.
  settings["backendApiBase"] = "http://api.ejemplo.test:8080";
  EXPECT_FALSE(config::parse_deployment(settings));
  // Returning the API base to a loopback host makes the settings valid again, and shows that its
  // path is still allowed. Without this step the last refusal could be due to the earlier address.
  settings["backendApiBase"] = "http://localhost:8080/api";
  EXPECT_TRUE(config::parse_deployment(settings));
  // The flag relaxes scheme, host and port but not the shape of the address: a download site with
  // a path is refused here as it is over https.
  settings["downloadSiteUrl"] = "http://localhost:8081/x";
  EXPECT_FALSE(config::parse_deployment(settings));
}

// Runs the built-in settings through strict parsing and then the same check as the fixtures above,
// so a faulty embedded value shows up here.
TEST(Deployment, TheEmbeddedDeploymentIsValid) {
  auto settings = shell::parse_strict_json(config::embedded::deployment_json(), "deployment");
  ASSERT_TRUE(settings) << settings.error().message;
  auto deployment = config::parse_deployment(*settings);
  EXPECT_TRUE(deployment) << deployment.error().message;
}

}  // namespace
