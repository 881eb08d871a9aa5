/*
 * Checks how the answers of a provider's installed tool become a status with a version, a sign-in
 * flag and a message. The tests write a script as the tool, call provider_status with the script's
 * environment and compare the fields, while the last one calls claude_signed_in directly on text.
 * The version is asked for first and may be missing without harm; the status run that follows
 * decides the sign-in by its exit code and its text, and its time-out fails the whole call.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "src/ai/status.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using namespace std::chrono_literals;
using tessaro::provider_status;

// A stand-in that answers --version and its status command as the case says.
std::string tool_body(const std::string& version, const std::string& status, int status_exit) {
  // shell_quote carries quotes and line breaks into the script unharmed, and printf with '%s'
  // prints them as they are, with no escapes read and no newline added. The exit code given
  // applies to the status branch alone.
  return "case \"$1\" in\n"
         "  --version) printf '%s' " +
         ai_testing::shell_quote(version) +
         ";;\n"
         "  *) printf '%s' " +
         ai_testing::shell_quote(status) + "; exit " + std::to_string(status_exit) +
         ";;\n"
         "esac";
}

// One row: what the tool prints and how its status run exits, then the version and sign-in
// expected from that.
struct StatusCase {
  const char* what;
  const char* provider;
  std::string version_output;
  std::string status_output;
  int status_exit;
  // The first line that is not blank, trimmed and cut to 120 characters: "\n  \r\n   1.2.3
  // \r\nmore" gives "1.2.3". Blank lines alone give an empty version, which does not affect the
  // sign-in.
  std::string version;
  bool authenticated;
};

TEST(ProviderStatus, FromATableOfToolOutputs) {
  // For codex, exit 0 means signed in unless the text holds a signed-out phrase in whatever letter
  // case: a plain "ok" passes, and "You are NOT Logged in" fails although it also contains "Logged
  // in". For claude the loggedIn member has to be found true. An exit code of 1 means signed out
  // for both, whatever the text says.
  const StatusCase cases[] = {
      {"codex signed in", "codex", "codex-cli 0.50.0\n", "Logged in using ChatGPT\n", 0, "codex-cli 0.50.0", true},
      {"codex: a signed-out phrase in capitals", "codex", "codex-cli 1\n", "You are NOT Logged in\n", 0, "codex-cli 1",
       false},
      {"codex: each signed-out phrase", "codex", "v", "logged out", 0, "v", false},
      {"codex: please log in", "codex", "v", "Please log in first", 0, "v", false},
      {"codex: login required", "codex", "v", "LOGIN REQUIRED", 0, "v", false},
      {"codex: signed-in text but exit 1", "codex", "v", "Logged in using ChatGPT", 1, "v", false},
      {"version: blank lines, then a number between spaces", "codex", "\n  \r\n   1.2.3   \r\nmore", "ok", 0, "1.2.3",
       true},
      {"version: only blank lines", "codex", "\n \n", "ok", 0, "", true},
      {"version: cut to 120 characters", "codex", std::string(200, 'v'), "ok", 0, std::string(120, 'v'), true},
      {"claude signed in", "claude", "2.0.1 (Claude Code)", R"({"loggedIn": true, "authMethod": "claude.ai"})", 0,
       "2.0.1 (Claude Code)", true},
      {"claude: loggedIn false wins over the text", "claude", "2", R"({"loggedIn":false,"x":"\"loggedin\":true"})", 0,
       "2", false},
      {"claude: text after the object falls back to the squashed text", "claude", "2",
       "{\"loggedIn\": true}\nwarning: old version", 0, "2", true},
      {"claude: loggedIn as a text is no sign-in", "claude", "2", R"({"loggedIn": "true"})", 0, "2", false},
      {"claude: signed in but exit 1", "claude", "2", R"({"loggedIn": true})", 1, "2", false},
  };
  for (const auto& c : cases) {
    // A new set of tools for each row, so no script from an earlier row can answer for this one.
    ai_testing::StandInTools tools;
    tools.write(c.provider, tool_body(c.version_output, c.status_output, c.status_exit));
    auto status = provider_status(c.provider, tools.environment());
    ASSERT_TRUE(status) << c.what << ": " << status.error();
    EXPECT_EQ(status->provider, c.provider) << c.what;
    EXPECT_TRUE(status->installed) << c.what;
    EXPECT_EQ(status->version, c.version) << c.what;
    EXPECT_EQ(status->authenticated, c.authenticated) << c.what;
    // Every tool in this table is installed, so the message depends on the sign-in alone.
    EXPECT_EQ(status->message, c.authenticated ? "Conectado en esta computadora" : "Falta conectar la cuenta")
        << c.what;
  }
}

TEST(ProviderStatus, RunsVersionThenTheProvidersStatusCommand) {
  ai_testing::StandInTools tools;
  tools.write("codex", tool_body("1", "ok", 0));
  tools.write("claude", tool_body("1", "{}", 0));
  ASSERT_TRUE(provider_status("codex", tools.environment()));
  ASSERT_TRUE(provider_status("claude", tools.environment()));
  // Runs of both tools are recorded in one sequence, two for each call, which is why the order can
  // be checked by index.
  auto runs = tools.runs();
  ASSERT_EQ(runs.size(), 4u);
  using Args = std::vector<std::string>;
  EXPECT_EQ(runs[0].arguments, Args{"--version"});
  // The outer parentheses keep the comma between the braces from being taken as one between macro
  // arguments.
  EXPECT_EQ(runs[1].arguments, (Args{"login", "status"}));
  EXPECT_EQ(runs[2].arguments, Args{"--version"});
  EXPECT_EQ(runs[3].arguments, (Args{"auth", "status"}));
}

TEST(ProviderStatus, OnlyTheTwoProvidersExactlyAsWritten) {
  ai_testing::StandInTools tools;
  // Letter case and outer blanks count, as the name is not tidied before it is compared. No tool
  // exists here, yet the answer is an error and not "not installed", so the name is checked before
  // the tool is looked for.
  for (const char* provider : {"Codex", " codex", "claude ", "gemini", ""}) {
    auto status = provider_status(provider, tools.environment());
    ASSERT_FALSE(status) << provider;
    EXPECT_EQ(ai_testing::failure(status), "Ese proveedor no está disponible");
  }
  EXPECT_TRUE(tools.runs().empty());
}

TEST(ProviderStatus, AMissingToolIsReportedWithoutRunningAnything) {
  ai_testing::StandInTools tools;
  auto status = provider_status("claude", tools.environment());
  // A missing tool is a successful answer with installed false, so callers must read that field
  // and not rely on an error.
  ASSERT_TRUE(status);
  EXPECT_EQ(
      tessaro::to_json(*status).dump(),
      R"({"provider":"claude","installed":false,"authenticated":false,"version":"","message":"No está instalado"})");
}

TEST(ProviderStatus, ASlowVersionRunLeavesTheVersionEmptyAndASlowStatusRunIsAnError) {
  ai_testing::StandInTools tools;
  tools.write("codex", "case \"$1\" in --version) /bin/sleep 5;; *) echo ok;; esac");
  // The version run would sleep 5 seconds and is given up after 300 ms; the status run has its own
  // limit and still answers.
  auto status = provider_status("codex", tools.environment(), {.version = 300ms, .status = 10000ms});
  ASSERT_TRUE(status);
  EXPECT_EQ(status->version, "");
  EXPECT_TRUE(status->authenticated);

  tools.write("codex", "case \"$1\" in --version) echo 1;; *) /bin/sleep 5;; esac");
  // With the limits swapped the version is read in time, but the sign-in stays unknown, so the
  // call fails and gives no partial status.
  auto slow = provider_status("codex", tools.environment(), {.version = 10000ms, .status = 300ms});
  ASSERT_FALSE(slow);
  EXPECT_EQ(ai_testing::failure(slow), "El proveedor tardó demasiado en responder");
}

TEST(ClaudeSignedIn, ReadsTheObjectOrSearchesTheSquashedText) {
  struct Case {
    const char* text;
    bool signed_in;
  };
  // An object that reads whole decides by itself. Otherwise the text is searched with white space
  // dropped and letters lowered: {"LoggedIn" : TRUE becomes {"loggedin":true and matches, while
  // the array becomes ["loggedin",true], with a comma where the colon should be.
  const Case cases[] = {
      {R"({"loggedIn":true})", true},
      {"Estado: {\"loggedIn\": true}  \r\n\t", true},  // white space after the value is fine
      {R"({"loggedIn":false})", false},
      // Text after the object makes the reading fail; the squashed text then holds the member.
      {"{\"loggedIn\": false} tail \"loggedin\":true", true},
      {"{\"LoggedIn\" : TRUE", true},                            // not JSON; squashed and lowered it matches
      {R"(["loggedIn", true])", false},
      {"no json here", false},
      {R"({"loggedIn": "true"})", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tessaro::claude_signed_in(c.text), c.signed_in) << c.text;
}

}  // namespace
