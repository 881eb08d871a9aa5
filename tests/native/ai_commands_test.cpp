#include <gtest/gtest.h>

#include <future>

#include "src/ai_login.h"
#include "src/comandos.h"
#include "src/lib.h"
#include "src/tessaro_chat_run.h"
#include "src/tessaro_chat_state.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::Json;
using testing_support::FakeApp;
using testing_support::ReplyCapture;

// The reply of one command, waiting for a task's answer. The stand-ins run with the test
// program's environment: commands read the program's own.
shell::CommandReply send(FakeApp& app, const std::string& name, Json args) {
  ReplyCapture capture;
  // True means that the name was recognised, not that the command succeeded: a refusal arrives as
  // a reply whose ok is false.
  EXPECT_TRUE(tessaro::dispatch_command({name, std::move(args), "main", &app, capture.replier()})) << name;
  auto reply = capture.wait();
  EXPECT_TRUE(reply) << name << " gave no reply";
  // A missing reply has already been recorded as a failure. Turning it into an error reply lets
  // the caller go on comparing without reading an empty optional.
  return reply.value_or(shell::CommandReply::error("no reply"));
}

void expect_error(const shell::CommandReply& reply, const std::string& text) {
  EXPECT_FALSE(reply.ok);
  // An error's text travels as a JSON string in the same field that holds a result when ok is
  // true.
  EXPECT_EQ(reply.value, Json(text));
}

// Registers both shared states with the fake application. Members are built before the
// constructor's body runs, so login and chat exist there although they are declared after app. The
// pointers are kept too, so a test can look at the very objects the commands change.
struct AiApp {
  AiApp() {
    EXPECT_TRUE(app.state().manage(login));
    EXPECT_TRUE(app.state().manage(chat));
  }
  FakeApp app;
  std::shared_ptr<tessaro::LoginSlot> login = std::make_shared<tessaro::LoginSlot>();
  std::shared_ptr<tessaro::ChatState> chat = std::make_shared<tessaro::ChatState>();
};

TEST(AiCommands, StatusRunsAsATaskWithTheProgramsPath) {
  ai_testing::StandInTools tools;
  tools.write("codex", R"(case "$1" in --version) echo 'codex-cli 0.9';; *) echo 'Logged in using ChatGPT';; esac)");
  ai_testing::ScopedEnvironment environment({{"PATH", tools.bin() + ":/usr/bin:/bin"}, {"HOME", tools.home()}});
  AiApp ai;
  auto reply = send(ai.app, "editor_ai_status", Json{{"provider", "codex"}});
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_EQ(reply.value, (Json{{"provider", "codex"}, {"installed", true}, {"authenticated", true},
                               {"version", "codex-cli 0.9"}, {"message", "Conectado en esta computadora"}}));
  // An unknown provider is refused by the command itself, with its own text. A missing key is
  // refused while the arguments are read, with a text that names the argument and the command.
  expect_error(send(ai.app, "editor_ai_status", Json{{"provider", "Codex"}}), "Ese proveedor no está disponible");
  expect_error(send(ai.app, "editor_ai_status", Json::object()),
               "invalid args `provider` for command `editor_ai_status`: command editor_ai_status missing required key "
               "provider");
}

TEST(AiCommands, SignInCommandsAnswerOnTheMainThread) {
  AiApp ai;
  auto idle = send(ai.app, "editor_ai_login_state", Json::object());
  ASSERT_TRUE(idle.ok);
  EXPECT_EQ(idle.value,
            (Json{{"active", false}, {"provider", ""}, {"needsCode", false}, {"loginUrl", ""}, {"codeRejected", false}}));
  // The code is read as a string before the sign-in is looked at: "abc" gets as far as finding
  // none waiting, while the number 5 is refused for its type.
  expect_error(send(ai.app, "editor_ai_login_code", Json{{"code", "abc"}}), "No hay una conexión esperando un código");
  expect_error(send(ai.app, "editor_ai_login_code", Json{{"code", 5}}),
               "invalid args `code` for command `editor_ai_login_code`: invalid type: integer `5`, expected a string");
  expect_error(send(ai.app, "editor_ai_open_login_url", Json{{"url", "http://x.example"}}),
               "La dirección de acceso no es válida");
  expect_error(send(ai.app, "editor_ai_login_start", Json{{"provider", "otro"}}), "Ese proveedor no está disponible");

  // Without the sign-in slot every command answers as if its lock were unusable.
  FakeApp bare;
  expect_error(send(bare, "editor_ai_login_state", Json::object()), "No se pudo revisar la conexión");
  expect_error(send(bare, "editor_ai_login_start", Json{{"provider", "codex"}}), "No se pudo iniciar la conexión");
}

TEST(ChatCommands, ArgumentsAreReadInOrderAndTheFirstBadOneAnswers) {
  AiApp ai;
  auto missing_all = send(ai.app, "editor_tessaro_chat", Json::object());
  expect_error(missing_all, "invalid args `request` for command `editor_tessaro_chat`: command editor_tessaro_chat "
                            "missing required key request");
  // Two arguments are bad at once here, items without a kind and history as a number, and the
  // answer names items, so it is read first. Each later step mends the argument just reported. The
  // question is still missing in the first two of these calls and goes unreported, so it is read
  // after history.
  Json args{{"request", "pregunta-1"}, {"provider", "codex"}, {"items", Json::array({Json{{"content", "x"}}})},
            {"history", 3}};
  expect_error(send(ai.app, "editor_tessaro_chat", args),
               "invalid args `items` for command `editor_tessaro_chat`: missing field `kind`");
  args["items"] = Json::array();
  expect_error(send(ai.app, "editor_tessaro_chat", args),
               "invalid args `history` for command `editor_tessaro_chat`: invalid type: integer `3`, expected a "
               "sequence");
  args["history"] = Json::array();
  args["question"] = "¿?";
  // The model may be missing or null, as the next test shows, but a value of another type is
  // refused.
  args["model"] = 7;
  expect_error(send(ai.app, "editor_tessaro_chat", args),
               "invalid args `model` for command `editor_tessaro_chat`: invalid type: integer `7`, expected a string");
}

TEST(ChatCommands, RequestIdsOutside1To80BytesFailBeforeAnyCheck) {
  ai_testing::StandInTools tools;
  // The script gives this answer to whatever it is asked, so codex counts as signed in and a
  // failure below cannot come from its readiness.
  tools.write("codex", "echo 'Logged in using ChatGPT'");
  ai_testing::ScopedEnvironment environment({{"PATH", tools.bin()}, {"HOME", tools.home()},
                                             {"XDG_RUNTIME_DIR", tools / ""}});
  AiApp ai;
  Json args{{"provider", "codex"}, {"items", Json::array()}, {"history", Json::array()}, {"question", "¿?"},
            {"model", nullptr}};
  // Lengths 0 and 81 lie just outside the range. Both calls give the general failure text, and the
  // tools record no run, so the id is refused before the provider's tool is asked.
  for (const std::string& id : {std::string(), std::string(81, 'x')}) {
    args["request"] = id;
    expect_error(send(ai.app, "editor_tessaro_chat", args), tessaro::CHAT_FAILED_TEXT);
  }
  EXPECT_TRUE(tools.runs().empty());
  // Missing model is no model; an id of 80 bytes goes on to the checks.
  args.erase("model");
  args["request"] = std::string(80, 'x');
  // No claude script was written, so the readiness check fails. Its answer, a word and a bar
  // before the text, shows that the id of 80 bytes got past the length check.
  args["provider"] = "claude";
  expect_error(send(ai.app, "editor_tessaro_chat", args),
               "conectar|Para chatear con tus notas, conectá Claude en esta computadora.");
}

TEST(ChatCommands, ReadinessAndCancel) {
  ai_testing::StandInTools tools;
  tools.write("codex", "echo 'Logged in using ChatGPT'");
  ai_testing::ScopedEnvironment environment({{"PATH", tools.bin()}, {"HOME", tools.home()},
                                             {"XDG_RUNTIME_DIR", tools / ""}});
  AiApp ai;
  auto ready = send(ai.app, "editor_tessaro_chat_ready", Json{{"provider", "codex"}});
  EXPECT_TRUE(ready.ok);
  // Being ready carries no data: ok with a null value is the whole answer.
  EXPECT_EQ(ready.value, Json(nullptr));
  expect_error(send(ai.app, "editor_tessaro_chat_ready", Json{{"provider", "CLAUDE"}}), tessaro::CHAT_FAILED_TEXT);

  // Cancelling answers ok for all three ids, but the one of 81 bytes and the empty one are not
  // kept, so the set ends with one. The id kept belongs to no question sent here: a cancel may
  // come before its question.
  for (const std::string& id : {std::string("pregunta-9"), std::string(81, 'x'), std::string()}) {
    auto cancelled = send(ai.app, "editor_tessaro_chat_cancel", Json{{"request", id}});
    EXPECT_TRUE(cancelled.ok);
    EXPECT_EQ(cancelled.value, Json(nullptr));
  }
  EXPECT_TRUE(tessaro::is_request_cancelled(ai.chat->cancelled, "pregunta-9"));
  ai.chat->cancelled.with([](auto& ids) { EXPECT_EQ(ids.size(), 1u); });
}

TEST(ExitHook, EndsTheWaitingSignInAndEveryChatTool) {
  ai_testing::StandInTools tools;
  // The shell starts a sleeper of its own, notes its id and waits for it. Ending the shell alone
  // would leave the sleeper running, so the test can tell whether the children are ended too.
  tools.write("claude", "/bin/sleep 100 & echo $! > \"$RUN/child\"; wait");
  tools.write("codex", "/bin/sleep 100 & echo $! > \"$RUN/child\"; wait");
  AiApp ai;
  ASSERT_TRUE(tessaro::start_login(*ai.login, "claude", tools.environment()));
  // The sign-in must be recorded before the chat starts, so that it is run 0 and the chat run 1.
  ASSERT_TRUE(tools.wait_for_runs(1));
  auto command = tessaro::build_chat_command(tools.path("codex"), true, tools.home(), tools.home(), tools.home(),
                                             std::nullopt, {}, tools.environment());
  // The call blocks until its tool ends, so it needs a thread of its own. Its limit of 60 seconds
  // is far longer than the test should take, so a time-out does not explain its return.
  auto question = std::async(std::launch::async, [&] {
    return tessaro::run_chat_cli(*ai.chat, command, std::string("p"), std::chrono::seconds(60),
                                 std::string("pregunta-1"));
  });
  ASSERT_TRUE(tools.wait_for_runs(2));
  std::vector<int> children;
  // A recorded run means that the script has started, not that it has written the child's id. The
  // file is polled for up to two seconds, since stoi throws on an empty text.
  for (int i = 0; i < 2; ++i) {
    std::string file = tools.record() + "/run-" + std::to_string(i) + "/child";
    for (int wait = 0; wait < 200 && shell::testing::file_content(file).empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    children.push_back(std::stoi(shell::testing::file_content(file)));
  }

  tessaro::on_run_event(ai.app, {shell::RunEventKind::Exit, {}});
  for (const auto& run : tools.runs()) EXPECT_TRUE(ai_testing::process_ended(run.pid));
  // The tools must be gone once the event has been handled, but their orphaned children are reaped
  // by another process, so these are given some time.
  for (int child : children) EXPECT_TRUE(ai_testing::waits_for_end(child));
  EXPECT_FALSE(tessaro::login_state(*ai.login)->active);
  ai.chat->processes.with([](auto& ids) { EXPECT_TRUE(ids.empty()); });
  // With its tool dead, the blocked call has to come back by itself.
  EXPECT_EQ(question.wait_for(std::chrono::seconds(2)), std::future_status::ready);
}

}  // namespace
