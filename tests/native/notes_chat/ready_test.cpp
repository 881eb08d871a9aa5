/*
 * Tests how a chat is cleared to start: an empty optional means ready, and any other result is the
 * sentence to show. The first tests feed fixed text to the judges of account status and help
 * output, with no process involved. The later ones put shell scripts in place of the two tools and
 * go through `check_chat_ready`, which makes one account run for codex, and a help run followed by
 * an account run for claude. `ChatState` carries the folder numbering and the remembered claude
 * capability from call to call, so a test that needs a clean start makes its own.
 */
#include "src/notes_chat/ready.h"

#include <gtest/gtest.h>

#include <chrono>

#include "src/notes_chat/messages.h"
#include "src/notes_chat/run.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using namespace std::chrono_literals;
using tessaro::ChatState;

// The expected sentences are spelled out in full rather than taken from the code under test, so a
// change of wording or of the `conectar|` prefix fails here.
const std::string kConnectChatGpt = "conectar|Para chatear con tus notas, conectá ChatGPT en esta computadora.";
const std::string kConnectClaude = "conectar|Para chatear con tus notas, conectá Claude en esta computadora.";
const std::string kUpdateClaude =
    "conectar|Actualizá Claude para usar este chat: la versión instalada no permite apagar sus herramientas, y sin "
    "eso no se usa con tus notas.";
const std::string kChatGptKey =
    "conectar|Este chat usa tu cuenta de ChatGPT. Tu ChatGPT está conectado con una llave que cobra aparte: "
    "conectalo con tu cuenta de ChatGPT.";
const std::string kClaudeAccountType =
    "conectar|Este chat usa tu suscripción de Claude (Pro o Max). Tu Claude está conectado de otra forma, que puede "
    "cobrar aparte: conectalo con tu cuenta de claude.ai.";

TEST(ChatAccount, CodexTexts) {
  struct Case {
    const char* text;
    std::optional<std::string> answer;
  };
  // Letter case and surrounding line breaks do not matter, but the whole phrase does: "Not logged
  // in" contains "logged in" and must still give the connect sentence. Unrecognised or empty text
  // counts as not connected.
  const Case cases[] = {
      {"Logged in using ChatGPT\n", std::nullopt},
      {"\nLOGGED IN USING CHATGPT", std::nullopt},
      {"Logged in using an API key - sk-...\n", kChatGptKey},
      {"logged in using chatgpt\nbut an API KEY is set", kChatGptKey},  // the key test comes first
      {"Not logged in\n", kConnectChatGpt},
      {"", kConnectChatGpt},
  };
  for (const auto& c : cases) EXPECT_EQ(tessaro::judge_codex_account(c.text), c.answer) << c.text;
}

TEST(ChatAccount, ClaudeTexts) {
  struct Case {
    const char* text;
    std::optional<std::string> answer;
  };
  // The cases fix the order of the decisions. The JSON is cut from the first opening brace to the
  // last closing one, so text around it is tolerated unless it holds a brace itself. `loggedIn`
  // must then be the boolean true, or the answer is to connect, whatever the method says. Next
  // `authMethod` must be a string, or the tool counts as too old, and it must match `claude.ai`
  // exactly. Last, `apiProvider` refuses only when it is a string other than `firstParty`; absent,
  // null or a number passes.
  const Case cases[] = {
      {R"({"loggedIn": true, "authMethod": "claude.ai", "apiProvider": "firstParty"})", std::nullopt},
      {"Estado:\n{\"loggedIn\": true, \"authMethod\": \"claude.ai\"}\n", std::nullopt},
      {R"({"loggedIn": true, "authMethod": "claude.ai", "apiProvider": null})", std::nullopt},
      {R"({"loggedIn": true, "authMethod": "claude.ai", "apiProvider": 3})", std::nullopt},
      {"{\"loggedIn\": true, \"authMethod\": \"claude.ai\"}\nwarning without a brace", std::nullopt},
      {R"({"loggedIn": true, "authMethod": "claude.ai", "apiProvider": "bedrock"})", kClaudeAccountType},
      {R"({"loggedIn": true, "authMethod": "api_key"})", kClaudeAccountType},
      {R"({"loggedIn": true, "authMethod": "Claude.ai"})", kClaudeAccountType},
      {R"({"loggedIn": true})", kUpdateClaude},  // an older tool that does not report the method
      {R"({"loggedIn": true, "authMethod": 1})", kUpdateClaude},
      {R"({"loggedIn": false, "authMethod": "claude.ai"})", kConnectClaude},
      {R"({"loggedIn": "true", "authMethod": "claude.ai"})", kConnectClaude},
      {R"({"authMethod": "claude.ai"})", kConnectClaude},
      {"} antes {", kUpdateClaude},
      {"sin llaves", kUpdateClaude},
      {"{\"loggedIn\": true} y después }", kUpdateClaude},  // the slice is no longer JSON
      {"{\"loggedIn\": true", kUpdateClaude},
  };
  for (const auto& c : cases) EXPECT_EQ(tessaro::judge_claude_account(c.text), c.answer) << c.text;
}

TEST(ClaudeCapability, FromTheHelpText) {
  // Support needs both options in the help text, while `--safe-mode` is reported apart and is not
  // required.
  auto both = tessaro::capability_in_help("  --tools <tools...>\n  --setting-sources <s>\n");
  EXPECT_TRUE(both.supported);
  EXPECT_FALSE(both.safe_mode);
  auto safe = tessaro::capability_in_help("--tools <x> --setting-sources --safe-mode");
  EXPECT_TRUE(safe.supported && safe.safe_mode);
  // All three names are present here, yet support is refused because no `<` placeholder follows
  // `--tools`. The name alone is not enough, and the match is case-sensitive.
  EXPECT_FALSE(tessaro::capability_in_help("--tools --setting-sources --safe-mode").supported);
  EXPECT_FALSE(tessaro::capability_in_help("--TOOLS <x> --setting-sources").supported);
  EXPECT_FALSE(tessaro::capability_in_help("--tools <x>").supported);
}

const char* kCapableHelp =
    R"(echo 'Usage: claude [options]'; echo '  --tools <tools...>'; echo '  --setting-sources <list>')";

TEST(ClaudeCapability, OnlyAPositiveAnswerIsRemembered) {
  ai_testing::StandInTools tools;
  ChatState state;
  tools.write("claude", "echo 'Usage: claude [options]'");
  EXPECT_FALSE(tessaro::check_claude_capability(state, tools.path("claude"), tools.environment()).supported);
  // The same question is asked again on purpose: a refusal is not stored, so the tool runs a
  // second time and an update is noticed without a restart.
  EXPECT_FALSE(tessaro::check_claude_capability(state, tools.path("claude"), tools.environment()).supported);
  EXPECT_EQ(tools.runs().size(), 2u);

  tools.write("claude", kCapableHelp);  // updated while the program runs
  EXPECT_TRUE(tessaro::check_claude_capability(state, tools.path("claude"), tools.environment()).supported);
  // From here the tool would fail if asked, so a true answer can only come from `state`. The count
  // of three below confirms it: two refusals and one success.
  tools.write("claude", "exit 1");
  EXPECT_TRUE(tessaro::check_claude_capability(state, tools.path("claude"), tools.environment()).supported);
  auto runs = tools.runs();
  ASSERT_EQ(runs.size(), 3u);  // no further help run once it passed
  for (const auto& run : runs) EXPECT_EQ(run.arguments, std::vector<std::string>{"--help"});
}

TEST(ChatReady, ProviderAndInstallation) {
  ai_testing::StandInTools tools;
  ChatState state;
  // Provider names are compared exactly: a capital letter, an empty name or a trailing space gives
  // the general failure, not a connect sentence.
  for (const char* provider : {"Codex", "", "claude "}) {
    EXPECT_EQ(tessaro::check_chat_ready(state, provider, tools.environment()), tessaro::CHAT_FAILED_TEXT) << provider;
  }
  EXPECT_EQ(tessaro::check_chat_ready(state, "codex", tools.environment()), kConnectChatGpt);
  EXPECT_EQ(tessaro::check_chat_ready(state, "claude", tools.environment()), kConnectClaude);
}

TEST(ChatReady, CodexReportingOnStandardErrorWithExitCode1IsReady) {
  ai_testing::StandInTools tools;
  ChatState state;
  // The status arrives on standard error with a failing exit code, so the judgement must rest on
  // the text of either stream and not on the exit code.
  tools.write("codex", "echo 'Logged in using ChatGPT' >&2; exit 1");
  EXPECT_EQ(tessaro::check_chat_ready(state, "codex", tools.environment()), std::nullopt);
  auto runs = tools.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"login", "status"}));
  // Locked down like a chat run: its own run folder, HOME there, the real codex home apart.
  std::string folder = tools / ("corvela-editor-tessaro/" + std::to_string(::getpid()) + "-0");
  // The suffix is `-0` because a new `ChatState` starts numbering at zero.
  EXPECT_EQ(runs[0].work_folder, folder);
  EXPECT_NE(std::find(runs[0].environment.begin(), runs[0].environment.end(), "HOME=" + folder),
            runs[0].environment.end());
  // With `HOME` moved to the run folder, codex would look for its login there; `CODEX_HOME` points
  // it back to the user's real one.
  EXPECT_NE(std::find(runs[0].environment.begin(), runs[0].environment.end(), "CODEX_HOME=" + tools.home() + "/.codex"),
            runs[0].environment.end());
  // The run folder lasts only as long as the check.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ChatReady, ClaudeChecksItsCapabilityThenItsAccount) {
  ai_testing::StandInTools tools;
  ChatState state;
  // One script plays both roles by looking at its first argument: `--help` prints the capable
  // help, `auth` prints a valid account.
  tools.write("claude", std::string("case \"$1\" in --help) ") + kCapableHelp +
                            ";; auth) echo '{\"loggedIn\":true,\"authMethod\":\"claude.ai\"}';; esac");
  EXPECT_EQ(tessaro::check_chat_ready(state, "claude", tools.environment()), std::nullopt);
  auto runs = tools.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].arguments, std::vector<std::string>{"--help"});
  EXPECT_EQ(runs[1].arguments, (std::vector<std::string>{"auth", "status", "--json"}));
  // Each run in a folder of its own, numbered in order.
  std::string pid = std::to_string(::getpid());
  EXPECT_TRUE(runs[0].work_folder.ends_with("/" + pid + "-0"));
  EXPECT_TRUE(runs[1].work_folder.ends_with("/" + pid + "-1"));

  tools.write("claude", "echo 'Usage: claude'");
  // A new state is needed because `state` already remembers that claude is capable and would skip
  // the help run that has to fail here.
  ChatState fresh;
  EXPECT_EQ(tessaro::check_chat_ready(fresh, "claude", tools.environment()), kUpdateClaude);
}

TEST(ChatReady, AnAccountRunThatDoesNotAnswerIsEnded) {
  ai_testing::StandInTools tools;
  // Limits far below the script's 100 seconds, so the timeout sentence comes back quickly.
  ChatState state(tessaro::ChatLimits{.answer = 1000ms, .check = 300ms});
  tools.write("codex", "/bin/sleep 100");
  EXPECT_EQ(tessaro::check_chat_ready(state, "codex", tools.environment()),
            "La IA tardó demasiado en responder. Volvé a intentarlo.");
  // Giving up on the answer must also end the process, not leave it sleeping.
  EXPECT_TRUE(ai_testing::process_ended(tools.runs()[0].pid));
}

TEST(ChatReady, ARunFolderThatCannotBeMadeIsTheFailureSentence) {
  ai_testing::StandInTools tools;
  ChatState state;
  tools.write("codex", "echo 'Logged in using ChatGPT'");
  // A plain file occupies the name of the folder that holds the run folders, so none can be made.
  // The tool must then not be started at all, even though it would have reported a good account.
  shell::testing::put_file(tools / "corvela-editor-tessaro", "a file where the folder goes");
  auto environment = tools.environment();
  EXPECT_EQ(tessaro::check_chat_ready(state, "codex", environment), tessaro::CHAT_FAILED_TEXT);
  EXPECT_TRUE(tools.runs().empty());
}

}  // namespace
