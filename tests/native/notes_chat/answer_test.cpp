/*
 * Runs chat questions end to end against shell scripts that stand in for codex and claude.
 * codex_body and claude_body build a script's text, StandInTools writes it under the tool's name,
 * ask sends the question, and tools.runs() then shows the arguments, environment, folder and input
 * of the runs in order. Tests that must not inherit a cancelled id or an earlier look at claude's
 * help start with a new ChatState. The last tests call the error classifier and the blank-text
 * filter directly, with no tool involved.
 */
#include "src/notes_chat/answer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "src/notes_chat/command.h"
#include "src/notes_chat/prompt.h"
#include "src/notes_chat/run.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using namespace std::chrono_literals;
using tessaro::ChatItem;
using tessaro::ChatState;
using tessaro::ChatTurn;
using Args = std::vector<std::string>;

// A signed-in codex whose answer run writes `last_message` (when given) to its last-message
// file and `output` on standard output, and exits with `exit_code`.
std::string codex_body(const std::string& output, const std::optional<std::string>& last_message, int exit_code = 0) {
  // The loop keeps the previous argument, so on reaching the one after --output-last-message it
  // stores that path in last. For "--output-last-message /r/ultimo.txt -" last becomes
  // /r/ultimo.txt and the closing "-" leaves it alone. The login branch has to print a ChatGPT
  // sign-in, because the account check runs first and can refuse the question before exec is
  // reached.
  std::string body = R"(case "$1" in
  login) echo 'Logged in using ChatGPT';;
  exec)
    record_input
    last=; previous=
    for argument in "$@"; do [ "$previous" = --output-last-message ] && last=$argument; previous=$argument; done
    echo "$last" > "$RUN/last-message-file"
)";
  // printf '%s' writes the text as it is, without adding a line feed or reading escapes, so the
  // cases control each byte that the program sees.
  body += "    printf '%s' " + ai_testing::shell_quote(output) + "\n";
  // Without a last message the file is not created at all, which is a different case from a file
  // with blank content.
  if (last_message) body += "    printf '%s' " + ai_testing::shell_quote(*last_message) + " > \"$last\"\n";
  body += "    exit " + std::to_string(exit_code) + ";;\nesac";
  return body;
}

// A claude whose help shows the given options and whose answer run prints `output`.
std::string claude_body(const std::string& help, const std::string& output, int exit_code = 0) {
  // The three branches follow the order of a first question: --help shows which options exist,
  // auth reports a signed-in account, and -p takes the prompt on standard input and answers.
  return "case \"$1\" in\n  --help) printf '%s' " + ai_testing::shell_quote(help) +
         ";;\n  auth) echo '{\"loggedIn\":true,\"authMethod\":\"claude.ai\"}';;\n  -p) record_input; printf '%s' " +
         ai_testing::shell_quote(output) + "; exit " + std::to_string(exit_code) + ";;\nesac";
}

// Names the two options whose absence makes claude be refused, --tools and --setting-sources, and
// also --safe-mode, which is passed on when the help lists it.
const std::string kFullHelp = "  --tools <tools...>\n  --setting-sources <list>\n  --safe-mode\n";

// A complete question with defaults, so a test changes just the field it is about. The blanks
// around the question are deliberate: the prompt must hold it trimmed.
struct Asked {
  std::vector<ChatItem> items{ChatItem{.kind = "note", .content = "Comprar pan", .is_task = true}};
  std::vector<ChatTurn> history{{"user", "hola"}, {"assistant", "¿Qué necesitás?"}};
  std::string question = "  ¿Qué tengo que comprar?\n";
  std::optional<std::string> model;
};

// The request id is fixed to "pregunta-1", so a test that cancels has to use that same id.
std::expected<std::string, std::string> ask(ChatState& state, const ai_testing::StandInTools& tools,
                                            const std::string& provider, const Asked& asked = {}) {
  return tessaro::answer_chat_question(state, "pregunta-1", provider, asked.items, asked.history, asked.question,
                                       asked.model, tools.environment());
}

// Run folders are named by process id and a number that starts at 0 and grows with each run. The
// codex answer is therefore folder 1, after the account check, and a first claude answer is folder
// 2, after the help and the account check.
std::string run_folder(const ai_testing::StandInTools& tools, int n) {
  return tools / ("corvela-editor-tessaro/" + std::to_string(::getpid()) + "-" + std::to_string(n));
}

// The answer comes from the last-message file, and the progress text on standard output is
// ignored. The full argument and environment lists are compared, so an option added, dropped or
// moved makes this fail. HOME points at the run folder while CODEX_HOME keeps the person's own
// .codex folder.
TEST(ChatAnswer, CodexAnswersFromItsLastMessageWithTheExactRun) {
  ai_testing::StandInTools tools;
  ChatState state;
  tools.write("codex", codex_body("progreso...\nmás progreso\n", "Pan.\n"));
  Asked asked;
  asked.model = "gpt-5";
  auto answer = ask(state, tools, "codex", asked);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "Pan.");

  auto runs = tools.runs();
  // The account check is a run of its own with its own folder, which is why the answer is at index
  // 1.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].arguments, (Args{"login", "status"}));  // the account check, then the answer
  const std::string folder = run_folder(tools, 1);
  // clang-format off: clang-format 19 puts a list of 20 or more items one item a line
  EXPECT_EQ(runs[1].arguments,
            (Args{"exec", "--sandbox", "read-only", "--skip-git-repo-check", "--ephemeral", "--ignore-user-config",
                  "--ignore-rules", "--disable", "shell_tool", "--disable", "unified_exec", "--disable", "view_image",
                  "--disable", "apps", "--disable", "plugins", "--disable", "image_generation", "-c",
                  "web_search=\"disabled\"", "-c", "project_doc_max_bytes=0", "-m", "gpt-5", "-C", folder,
                  "--output-last-message", folder + "/ultimo.txt", "-"}));
  // clang-format on
  EXPECT_EQ(runs[1].environment,
            (Args{"PATH=" + tools.bin() + ":" + tools.home() + "/.npm-global/bin:" + tools.home() + "/.local/bin:" +
                      tools.home() + "/bin:" + tools.home() + "/.codex/bin:/usr/local/bin:/usr/bin:/bin",
                  "USER=docente", "LOGNAME=docente", "LANG=en_US.UTF-8", "TMPDIR=" + folder, "TEMP=" + folder,
                  "TMP=" + folder, "HOME=" + folder, "CODEX_HOME=" + tools.home() + "/.codex"}));
  EXPECT_EQ(runs[1].work_folder, folder);
  // The prompt on standard input, with the trimmed question; never in the arguments.
  EXPECT_EQ(runs[1].input, tessaro::build_chat_prompt(asked.items, asked.history, "¿Qué tengo que comprar?"));
  // Both run folders are gone, the last-message file with them.
  EXPECT_FALSE(std::filesystem::exists(run_folder(tools, 0)));
  // The folder also served as HOME and as the temporary folder, so whatever the tool left there
  // goes with it.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// Claude has no last-message file: its answer is standard output with the blank lines around it
// removed. Unlike codex, it keeps the person's real HOME.
TEST(ChatAnswer, ClaudeWithItsSafeModeAndTrimmedOutput) {
  ai_testing::StandInTools tools;
  ChatState state;
  tools.write("claude", claude_body(kFullHelp, "\n\nTenés que comprar pan.\n\n"));
  auto answer = ask(state, tools, "claude");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "Tenés que comprar pan.");
  auto runs = tools.runs();
  // Help comes first, since it decides whether this claude can be used and whether --safe-mode is
  // added.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].arguments, Args{"--help"});
  EXPECT_EQ(runs[1].arguments, (Args{"auth", "status", "--json"}));
  EXPECT_EQ(runs[2].arguments, (Args{"-p", "--output-format", "text", "--no-session-persistence", "--strict-mcp-config",
                                     "--tools", "", "--allowedTools", "", "--setting-sources", "", "--settings",
                                     R"({"hooks":{},"enabledPlugins":{},"disableAllHooks":true})", "--safe-mode"}));
  const std::string folder = run_folder(tools, 2);
  EXPECT_EQ(runs[2].environment,
            (Args{"PATH=" + tools.bin() + ":" + tools.home() + "/.npm-global/bin:" + tools.home() + "/.local/bin:" +
                      tools.home() + "/bin:" + tools.home() + "/.codex/bin:/usr/local/bin:/usr/bin:/bin",
                  "USER=docente", "LOGNAME=docente", "LANG=en_US.UTF-8", "TMPDIR=" + folder, "TEMP=" + folder,
                  "TMP=" + folder, "HOME=" + tools.home()}));

  // A second question needs no help run; without --safe-mode in the help there is no extra argument.
  ASSERT_TRUE(ask(state, tools, "claude"));
  // Three runs from the first question plus two from the second, the account check and the answer.
  EXPECT_EQ(tools.runs().size(), 5u);
  // The new state makes the rewritten script's help count, instead of what the first question
  // already learned.
  ChatState other;
  tools.write("claude", claude_body("--tools <t> --setting-sources", "ok"));
  Asked asked;
  asked.model = "con espacio";  // not passed, no message
  EXPECT_EQ(ask(other, tools, "claude", asked), "ok");
  // The settings text being last proves two things at once: neither --safe-mode nor --model with
  // the unusable name was added after it.
  EXPECT_EQ(tools.runs().back().arguments.back(), R"({"hooks":{},"enabledPlugins":{},"disableAllHooks":true})");
}

// Order of choice for a run that exits with 0: the last message if it is valid text and not blank,
// then standard output, then the general failure text. A failing exit code skips all of that and
// the output is classified as an error.
TEST(ChatAnswer, WhichTextIsTheAnswer) {
  struct Case {
    const char* what;
    std::string body;
    std::expected<std::string, std::string> answer;
  };
  // 5,000 characters over the limit, so the answer must end as 20,000 characters followed by the
  // ellipsis.
  const std::string long_answer(25000, 'r');
  const Case cases[] = {
      {"a blank last message leaves the trimmed output", codex_body("  la salida \n", " \n\t"), "la salida"},
      {"no last-message file: the output", codex_body("salida", std::nullopt), "salida"},
      {"a last message that is not text: the output", codex_body("salida", "\xff"), "salida"},
      {"carriage returns go", codex_body("", "uno\r\ndos\r\n"), "uno\ndos"},
      {"at most 20,000 characters", codex_body("", long_answer), std::string(20000, 'r') + "…"},
      {"nothing at all: the failure", codex_body("", std::nullopt), std::unexpected(tessaro::CHAT_FAILED_TEXT)},
      {"exit 1 is classified even with a last message", codex_body("Error: 401 Unauthorized", "Pan.", 1),
       std::unexpected("conectar|Para chatear con tus notas, conectá ChatGPT en esta computadora.")},
  };
  // Each case gets its own tools and state, so no script or remembered result passes from one case
  // to the next.
  for (const auto& c : cases) {
    ai_testing::StandInTools tools;
    ChatState state;
    tools.write("codex", c.body);
    EXPECT_EQ(ask(state, tools, "codex"), c.answer) << c.what;
  }
}

// None of these questions reaches an answer run, though the last two do start the tool for its
// checks. The refusals that ask the person to connect or update something begin with "conectar|";
// the other two have no such mark.
TEST(ChatAnswer, RefusalsBeforeAnyRun) {
  ai_testing::StandInTools tools;
  ChatState state;
  Asked blank;
  blank.question = " \n\t ";
  // Provider names are matched with their letter case, so "Codex" is unknown and gets the general
  // failure.
  EXPECT_EQ(ai_testing::failure(ask(state, tools, "Codex")), tessaro::CHAT_FAILED_TEXT);
  // No codex script exists yet, but the message is about the question: blank text is refused
  // before the tool is looked for.
  EXPECT_EQ(ai_testing::failure(ask(state, tools, "codex", blank)), "Escribí una pregunta.");
  EXPECT_EQ(ai_testing::failure(ask(state, tools, "codex")),
            "conectar|Para chatear con tus notas, conectá ChatGPT en esta computadora.");
  tools.write("claude", claude_body("no options", "x"));
  EXPECT_EQ(ai_testing::failure(ask(state, tools, "claude")),
            "conectar|Actualizá Claude para usar este chat: la versión instalada no permite apagar sus herramientas, y "
            "sin eso no se usa con tus notas.");
  // This script prints the same line for any arguments. Being signed in is not enough: an API key
  // sign-in is refused, with its own message.
  tools.write("codex", "echo 'Logged in using an API key'");
  EXPECT_EQ(ai_testing::failure(ask(state, tools, "codex")),
            "conectar|Este chat usa tu cuenta de ChatGPT. Tu ChatGPT está conectado con una llave que cobra aparte: "
            "conectalo con tu cuenta de ChatGPT.");
}

// The id is cancelled before the question is even asked, and it still takes effect because
// cancelled ids are stored and looked up later. The account check runs all the same; the answer
// run does not start.
TEST(ChatAnswer, ACancelBeforeTheRunStopsTheQuestionAfterItsChecks) {
  ai_testing::StandInTools tools;
  ChatState state;
  tools.write("codex", codex_body("x", "y"));
  tessaro::cancel_request(state.cancelled, "pregunta-1");
  EXPECT_EQ(ai_testing::failure(ask(state, tools, "codex")), "Se canceló la pregunta.");
  auto runs = tools.runs();
  ASSERT_EQ(runs.size(), 1u);  // the account check only
  EXPECT_EQ(runs[0].arguments, (Args{"login", "status"}));
  // The check's folder has been removed too, so an abandoned question leaves nothing behind.
  EXPECT_TRUE(shell::testing::names_in(tools / "corvela-editor-tessaro").empty());
}

TEST(ChatAnswer, ACancelDuringTheAnswerRunRemovesItsFolder) {
  ai_testing::StandInTools tools;
  ChatState state;
  // The answer branch sleeps for 100 seconds, so the cancel is sure to arrive while it is running.
  tools.write("codex", "case \"$1\" in login) echo 'Logged in using ChatGPT';; exec) /bin/sleep 100;; esac");
  // The question needs its own thread because ask blocks until the run ends. The future is
  // declared after tools and state, so it is destroyed first and waits for the thread while the
  // objects it refers to still exist.
  auto answer = std::async(std::launch::async, [&] { return ask(state, tools, "codex"); });
  // Run 1 is the account check and run 2 the answer. Cancelling before the second has started
  // would test the earlier case instead.
  ASSERT_TRUE(tools.wait_for_runs(2));
  tessaro::cancel_request(state.cancelled, "pregunta-1");
  // get waits for ask to return, so without a real stop this would hang for as long as the script
  // sleeps.
  EXPECT_EQ(ai_testing::failure(answer.get()), "Se canceló la pregunta.");
  EXPECT_TRUE(shell::testing::names_in(tools / "corvela-editor-tessaro").empty());
}

// The groups are tried in order: sign-in, usage limit, unsupported option, and then the general
// failure. Matching ignores letter case, and the codex flag decides whether the message speaks of
// ChatGPT or Claude.
TEST(ClassifyChatError, TheFirstMatchingGroupDecides) {
  struct Case {
    bool codex;
    const char* text;
    std::string answer;
  };
  const std::string connect_claude = "conectar|Para chatear con tus notas, conectá Claude en esta computadora.";
  const std::string limit_chatgpt =
      "Tu cuenta de ChatGPT llegó a su límite de uso por ahora. Probá más tarde; tus notas no cambiaron.";
  const std::string update_chatgpt =
      "conectar|Actualizá ChatGPT para usar este chat: la versión instalada no permite apagar sus herramientas, y "
      "sin eso no se usa con tus notas.";
  const Case cases[] = {
      {false, "Error: request failed with status 401", connect_claude},
      {false, "Invalid API key · Please run /login", connect_claude},
      {false, "Authentication failed", connect_claude},
      {false, "quota exceeded, and you are Not Logged In", connect_claude},  // group 1 comes first
      {false, "request id 1401", connect_claude},                           // a plain substring
      {true, "Rate limit exceeded", limit_chatgpt},
      {true, "You've hit your usage limit", limit_chatgpt},
      {true, "LIMIT REACHED", limit_chatgpt},
      {true, "error: unexpected argument '--tools' found", update_chatgpt},
      {true, "error: unrecognized subcommand", update_chatgpt},
      {true, "unknown feature `apps`", update_chatgpt},
      {true, "Unknown option --ephemeral", update_chatgpt},
      {true, "something else broke", tessaro::CHAT_FAILED_TEXT},
      {true, "\n", tessaro::CHAT_FAILED_TEXT},
  };
  for (const auto& c : cases) EXPECT_EQ(tessaro::classify_chat_error(c.codex, c.text), c.answer) << c.text;
}

// Text that is kept comes back untouched, with its outer spaces. A no-break space counts as blank,
// so a string made of such spaces and line feeds becomes nullopt, as an absent one does.
TEST(KeepNonBlank, KeepsOnlyTextWithSomethingInIt) {
  EXPECT_EQ(tessaro::keep_non_blank(std::string(" a ")), " a ");
  EXPECT_EQ(tessaro::keep_non_blank(std::string(" \u00a0\n")), std::nullopt);
  EXPECT_EQ(tessaro::keep_non_blank(std::nullopt), std::nullopt);
}

}  // namespace
