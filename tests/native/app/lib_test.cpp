/*
 * Covers the program's start and end: making the main window, reading the command line, building
 * the context, ending tools at exit, and what the real program leaves behind. The earlier tests
 * call the library inside the test process, with a fake application where one is needed. The last
 * two run the built program through run_program, with nothing in its environment but what they
 * pass, and are skipped where TESSARO_PROGRAM is not defined.
 */
#include "src/app/lib.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "src/notes_chat/command.h"
#include "src/notes_chat/run.h"
#include "support/ai_app.h"
#include "support/fake_app.h"
#include "support/fs_test_support.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using testing_support::AiApp;
using testing_support::FakeApp;

config::WindowConfig window_labelled(std::string label) {
  // The empty braces give the fields not set below their default values, so none is left
  // undefined.
  config::WindowConfig window{};
  window.label = std::move(label);
  window.url = "index.html";
  return window;
}

TEST(EnsureMainWindow, BuildsMainFromItsEntryOnlyWhenMissing) {
  FakeApp app;
  // "main" stands second, so it has to be found by its label and not by its place. "otra" is
  // missing from the application too, yet must not be built.
  std::vector<config::WindowConfig> windows{window_labelled("otra"), window_labelled("main")};
  ASSERT_TRUE(tessaro::ensure_main_window(app, windows));
  EXPECT_EQ(app.built, std::vector<std::string>{"main"});

  // Already there: nothing is built again.
  ASSERT_TRUE(tessaro::ensure_main_window(app, windows));
  EXPECT_EQ(app.built.size(), 1u);
}

TEST(EnsureMainWindow, ConfigurationWithoutMainBuildsNothing) {
  FakeApp app;
  // A list without "main" is not an error: the call succeeds and builds nothing.
  ASSERT_TRUE(tessaro::ensure_main_window(app, {window_labelled("carpeta-1")}));
  EXPECT_TRUE(app.built.empty());
}

TEST(CommandLine, OnlyTheAutomationFlagIsRead) {
  using Args = std::vector<std::string>;
  EXPECT_FALSE(tessaro::wants_automation(Args{"corvela-tessaro"}));
  EXPECT_TRUE(tessaro::wants_automation(Args{"corvela-tessaro", "--automation"}));
  // The argument is compared whole, so the flag with a value attached is not the flag.
  EXPECT_FALSE(tessaro::wants_automation(Args{"corvela-tessaro", "--automation=1"}));
  // The program's own name is not an argument.
  EXPECT_FALSE(tessaro::wants_automation(Args{"--automation"}));
}

TEST(ExitHook, EndsTheWaitingSignInAndEveryChatTool) {
  ai_testing::StandInTools tools;
  // Each tool is a shell plus a sleeper it waits for, with the sleeper's id written to the run's
  // folder. Both processes of both tools have to be gone at the end.
  tools.write("claude", "/bin/sleep 100 & echo $! > \"$RUN/child\"; wait");
  tools.write("codex", "/bin/sleep 100 & echo $! > \"$RUN/child\"; wait");
  AiApp ai;
  ASSERT_TRUE(tessaro::start_login(*ai.login, "claude", tools.environment()));
  ASSERT_TRUE(tools.wait_for_runs(1));
  auto command = tessaro::build_chat_command(tools.path("codex"), true, tools.home(), tools.home(), tools.home(),
                                             std::nullopt, {}, tools.environment());
  auto question = std::async(std::launch::async, [&] {
    return tessaro::run_chat_cli(*ai.chat, command, std::string("p"), std::chrono::seconds(60),
                                 std::string("pregunta-1"));
  });
  // Both tools must be running before the exit event is raised, or the hook could pass by with
  // nothing to end.
  ASSERT_TRUE(tools.wait_for_runs(2));
  std::vector<int> children;
  for (int i = 0; i < 2; ++i) {
    std::string file = tools.record() + "/run-" + std::to_string(i) + "/child";
    // The id may be written later than the run is recorded, so up to 200 tries 10 ms apart are
    // allowed.
    for (int wait = 0; wait < 200 && shell::testing::file_content(file).empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    children.push_back(std::stoi(shell::testing::file_content(file)));
  }

  // The checks that follow run after the hook has returned: the tools, the slot and the list of
  // chat processes must be settled by then, while the children and the chat call may take a little
  // longer.
  tessaro::on_run_event(ai.app, {shell::RunEventKind::Exit, {}});
  for (const auto& run : tools.runs()) EXPECT_TRUE(ai_testing::process_ended(run.pid));
  for (int child : children) EXPECT_TRUE(ai_testing::waits_for_end(child));
  EXPECT_FALSE(tessaro::login_state(*ai.login)->active);
  ai.chat->processes.with([](auto& ids) { EXPECT_TRUE(ids.empty()); });
  EXPECT_EQ(question.wait_for(std::chrono::seconds(2)), std::future_status::ready);
}

TEST(StartUp, AFailedContextIsReportedAndAnswers101) {
  // Stays 0 if the attributes cannot be read, which makes the size check below fail and not pass
  // unnoticed.
  std::size_t stack = 0;
  testing::internal::CaptureStderr();
  auto failed = tessaro::build_context_on_thread([&stack]() -> shell::Result<shell::AppContext> {
    // pthread_self, called inside the builder, names the thread that runs it, so the size measured
    // belongs to the building thread and not to the test's own.
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &stack);
      pthread_attr_destroy(&attributes);
    }
    return shell::fail("app.json: \"windows\" is missing");
  });
  std::string errors = testing::internal::GetCapturedStderr();
  // The result holds either a finished context or the exit code to end with, so the alternative is
  // checked before it is read.
  ASSERT_TRUE(std::holds_alternative<int>(failed));
  EXPECT_EQ(std::get<int>(failed), 101);
  EXPECT_EQ(errors, "the generated application context failed during creation: app.json: \"windows\" is missing\n");
  EXPECT_GE(stack, 8u * 1024 * 1024) << "the context is built on its own 8 MiB thread";

  // The built-in context itself builds.
  auto built = tessaro::build_context_on_thread(
      [] { return shell::Result<shell::AppContext>(shell::AppContext{*config::build_app_config(), nullptr}); });
  EXPECT_TRUE(std::holds_alternative<shell::AppContext>(built));
}

// The program started with an environment of its own; its exit code and its standard error.
struct ProgramRun {
  // Stays -1 when popen fails or the command does not exit normally; a real exit code lies between
  // 0 and 255.
  int exit_code = -1;
  std::string errors;
};

ProgramRun run_program(const std::string& environment) {
#ifdef TESSARO_PROGRAM
  // env -i drops all inherited variables. The order of the redirections matters: standard error is
  // first joined to the pipe, then standard output alone is sent to /dev/null, so the pipe carries
  // only errors.
  std::string command = "env -i " + environment + " '" + TESSARO_PROGRAM + "' 2>&1 >/dev/null";
  ProgramRun run;
  FILE* output = ::popen(command.c_str(), "r");
  if (!output) return run;
  char buffer[4096];
  // The buffer has no closing zero, so each piece is appended with its length. Reading to the end
  // before pclose keeps the program from losing its reader while it is still writing.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;) run.errors.append(buffer, n);
  int status = ::pclose(output);
  // pclose gives a wait status, from which the exit code has to be taken.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
#else
  (void)environment;
  // The tests that call this skip at run time but are still compiled, so the function has to exist
  // in this build too.
  return {};
#endif
}

TEST(StartUp, WithoutADisplayTheProgramSaysSoAndExitsWith101) {
#ifndef TESSARO_PROGRAM
  GTEST_SKIP() << "a sanitizer build does not build the program";
#endif
  shell::testing::TempFolder home;
  // No DISPLAY and no WAYLAND_DISPLAY: building the application fails at its event loop.
  ProgramRun run = run_program("HOME=" + home.path() + " XDG_RUNTIME_DIR=" + home.path());
  // The same code that a failed context gives.
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_NE(run.errors.find("error al iniciar Corvela Tessaro: no se pudo abrir la pantalla"), std::string::npos)
      << run.errors;
}

TEST(StartUp, TheDataFolderItMakesIsTheUsersAloneAndOneThatExistsKeepsItsMode) {
#ifndef TESSARO_PROGRAM
  GTEST_SKIP() << "a sanitizer build does not build the program";
#endif
  const std::string identifier = config::build_app_config()->identifier;
  // Under this mask a folder made with the usual 0777 comes out as 0755, so the 0700 expected
  // below has to be asked for by the program.
  shell::testing::ScopedUmask usual_umask(022);  // the program inherits it
  {
    // The folder holds the login's secrets file: made before the web view, which would make it
    // 0755. Start-up goes that far without a display.
    shell::testing::TempFolder home;
    // The exit code is ignored: without a display the start fails, and what counts is the folders
    // made before that.
    run_program("HOME=" + home.path() + " XDG_RUNTIME_DIR=" + home.path());
    // The two parents are checked as well as the last folder, since the program has to make all
    // three in a new home.
    for (const std::string& made :
         {std::string("/.local"), std::string("/.local/share"), "/.local/share/" + identifier}) {
      EXPECT_EQ(shell::testing::mode_of(home.path() + made), 0700u) << made;
    }
  }
  {
    shell::testing::TempFolder data;
    // Made under the mask above, so the folder is already 0755 when the program starts, and must
    // still be so afterwards.
    shell::testing::make_folder(data / identifier);
    // XDG_DATA_HOME names the parent directly, so the program's folder lies right under it, with
    // no .local/share between.
    run_program("HOME=" + data.path() + " XDG_RUNTIME_DIR=" + data.path() + " XDG_DATA_HOME=" + data.path());
    EXPECT_EQ(shell::testing::mode_of(data / identifier), 0755u) << "the user's own folder is not changed";
  }
}

}  // namespace
