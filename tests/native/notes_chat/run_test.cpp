#include "src/notes_chat/run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "src/notes_chat/command.h"
#include "src/notes_chat/run_dir.h"
#include "support/timing.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using namespace std::chrono_literals;
using tessaro::ChatState;
using tessaro::run_chat_cli;

// A stand-in `name` with `body`, and a locked-down command for it working in `folder`.
tessaro::ChatCommand command_for(const ai_testing::StandInTools& tools, const std::string& name,
                                 const std::string& body, const std::string& folder) {
  // Writing replaces an earlier script of the same name, so a command built before for that name
  // would run the new body.
  tools.write(name, body);
  bool codex = name == "codex";
  return tessaro::build_chat_command(tools.path(name), codex, folder, tools.home(), tools.home() + "/.codex",
                                     std::nullopt, {}, tools.environment());
}

TEST(ChatRun, ThePromptGoesOnStandardInputAndTheRunGetsOnlyItsCommand) {
  ai_testing::StandInTools tools;
  ChatState state;
  // `record_input` saves what arrives on standard input. The two echoes go to different streams,
  // so mixing them up would show.
  auto command = command_for(tools, "claude", "record_input; echo respuesta; echo aviso >&2", tools.home());
  auto ran = run_chat_cli(state, command, std::string("¿Pregunta?\n"), 5000ms, std::string("pregunta-1"));
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->output, "respuesta\n");
  EXPECT_EQ(ran->errors, "aviso\n");
  EXPECT_TRUE(ran->success);

  auto runs = tools.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].input, "¿Pregunta?\n");
  EXPECT_EQ(runs[0].arguments, command.arguments);
  EXPECT_EQ(runs[0].work_folder, tools.home());
  std::vector<std::string> expected_environment;
  expected_environment.reserve(command.environment.size());
  for (const auto& [name, value] : command.environment) expected_environment.push_back(name + "=" + value);
  // The lists are compared whole, so a variable inherited from the test process would fail as
  // surely as a missing one.
  EXPECT_EQ(runs[0].environment, expected_environment);
  // Unrecorded once it is over.
  state.processes.with([](auto& ids) { EXPECT_TRUE(ids.empty()); });
}

TEST(ChatRun, WithoutAPromptTheInputIsTheNullDevice) {
  ai_testing::StandInTools tools;
  ChatState state;
  auto command = command_for(tools, "codex", "record_input; exit 0", tools.home());
  // `record_input` reads to the end of its input. The null device ends at once, whereas an
  // inherited terminal or an open pipe could keep the tool waiting until the limit.
  ASSERT_TRUE(run_chat_cli(state, command, std::nullopt, 5000ms, std::nullopt));
  EXPECT_EQ(tools.runs()[0].input, "");
}

TEST(ChatRun, FinishedRuns) {
  ai_testing::StandInTools tools;
  ChatState state;
  struct Case {
    const char* what;
    std::string body;
    std::string output;
    std::string errors;
    bool success;
  };
  // A failing exit code is not an error of the run: the text is kept and only `success` is false.
  // Bytes that are not valid UTF-8 empty their own stream and leave the other intact: `\377`
  // cannot occur in UTF-8, and `\303` opens a two-byte character that never follows.
  const Case cases[] = {
      {"an answer with exit code 1", "echo 'la respuesta'; exit 1", "la respuesta\n", "", false},
      {"invalid UTF-8 on standard error", R"(echo bien; printf '\377' >&2)", "bien\n", "", true},
      {"invalid UTF-8 on standard output", R"(printf '\303'; echo error >&2)", "", "error\n", true},
      {"a tool that does not read its large prompt", "echo listo", "listo\n", "", true},
  };
  for (const auto& c : cases) {
    auto command = command_for(tools, "claude", c.body, tools.home());
    // The prompt is 1,048,576 bytes, more than a pipe usually holds, and these tools do not read
    // it. Writing it must neither block the run nor turn the broken pipe into a failure.
    auto ran = run_chat_cli(state, command, std::string(1 << 20, 'p'), 5000ms, std::nullopt);
    ASSERT_TRUE(ran) << c.what << ": " << ran.error();
    EXPECT_EQ(ran->output, c.output) << c.what;
    EXPECT_EQ(ran->errors, c.errors) << c.what;
    EXPECT_EQ(ran->success, c.success) << c.what;
  }
}

TEST(ChatRun, StandardOutputIsReadUpToItsLimit) {
  ai_testing::StandInTools tools;
  ChatState state;
  // The reader closes its end at the limit, so the tool's writes past it fail.
  auto command =
      command_for(tools, "claude",
                  "/usr/bin/head -c 1500000 /dev/zero | /usr/bin/tr '\\0' a; echo $? > \"$RUN/status\"", tools.home());
  // The tool offers 1,500,000 bytes and the first 1,000,000 are kept. Reaching the limit cuts the
  // answer but does not fail the run.
  auto ran = run_chat_cli(state, command, std::nullopt, 5000ms, std::nullopt);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->output, std::string(1000000, 'a'));
  // `$?` after a pipeline is the status of its last command, here `tr`. A value other than zero
  // shows that its writes were cut off and not silently drained.
  EXPECT_NE(shell::testing::file_content(tools.record() + "/run-0/status"), "0\n");

  // Cut inside a two-byte character: not valid UTF-8, so empty.
  command = command_for(tools, "claude", R"(printf a; /usr/bin/yes é | /usr/bin/tr -d '\n' | /usr/bin/head -c 1200000)",
                        tools.home());
  // One `a` is followed by two-byte characters, so after it 999,999 bytes remain up to the limit.
  // That is an odd number, and the last byte kept is the first half of an `é`.
  ran = run_chat_cli(state, command, std::nullopt, 5000ms, std::nullopt);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->output, "");
}

TEST(ChatRun, ACancelledRequestStartsNothing) {
  ai_testing::StandInTools tools;
  ChatState state;
  // The cancel comes before the run and is remembered by id, so a question cancelled between its
  // steps does not start its next tool.
  tessaro::cancel_request(state.cancelled, "pregunta-1");
  auto command = command_for(tools, "claude", "echo no", tools.home());
  auto ran = run_chat_cli(state, command, std::string("p"), 5000ms, std::string("pregunta-1"));
  EXPECT_EQ(ai_testing::failure(ran), "Se canceló la pregunta.");
  EXPECT_TRUE(tools.runs().empty());
  // A run without a request id cannot be cancelled.
  EXPECT_TRUE(run_chat_cli(state, command, std::string("p"), 5000ms, std::nullopt));
}

TEST(ChatRun, ACancelDuringTheRunStopsItWithinAPoll) {
  ai_testing::StandInTools tools;
  ChatState state;
  // The script leaves a sleeper in the background and notes its process id, so the test can check
  // that more than the shell itself is ended.
  auto command =
      command_for(tools, "claude", "echo parcial; /bin/sleep 100 & echo $! > \"$RUN/child\"; wait", tools.home());
  auto running = std::async(std::launch::async, [&] {
    auto answer = run_chat_cli(state, command, std::string("p"), 60000ms, std::string("pregunta-2"));
    // The time is taken inside the thread, right after the return, so a delay in the test's own
    // thread does not count against the run.
    return std::make_pair(answer, std::chrono::steady_clock::now());
  });
  // Cancelling before the tool has started would take the early refusal of the previous test. The
  // short sleep after this lets the run settle into its polling.
  ASSERT_TRUE(tools.wait_for_runs(1));
  std::this_thread::sleep_for(100ms);
  auto cancelled_at = std::chrono::steady_clock::now();
  tessaro::cancel_request(state.cancelled, "pregunta-2");
  auto [answer, returned_at] = running.get();
  // The tool has already printed `parcial`, but a cancelled run gives the cancel sentence and no
  // partial answer.
  EXPECT_EQ(ai_testing::failure(answer), "Se canceló la pregunta.");
  EXPECT_LT(returned_at - cancelled_at, (tessaro::kChatPoll + 100ms) * testing_support::kTimingSlack);
  EXPECT_TRUE(ai_testing::process_ended(tools.runs()[0].pid));
  EXPECT_TRUE(ai_testing::waits_for_end(std::stoi(shell::testing::file_content(tools.record() + "/run-0/child"))));
  state.processes.with([](auto& ids) { EXPECT_TRUE(ids.empty()); });
}

TEST(ChatRun, TheTimeLimitEndsTheTool) {
  ai_testing::StandInTools tools;
  ChatState state;
  auto command = command_for(tools, "codex", "/bin/sleep 100", tools.home());
  auto start = std::chrono::steady_clock::now();
  auto ran = run_chat_cli(state, command, std::nullopt, 300ms, std::nullopt);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ai_testing::failure(ran), "La IA tardó demasiado en responder. Volvé a intentarlo.");
  // The lower bound catches a run that gives up early, the upper one a run that overshoots by more
  // than one poll and some slack.
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 300ms + (tessaro::kChatPoll + 150ms) * testing_support::kTimingSlack);
  EXPECT_TRUE(ai_testing::process_ended(tools.runs()[0].pid));
}

TEST(ChatRun, SomethingTheToolLeftHoldingItsOutputCannotOutlastTheLimit) {
  ai_testing::StandInTools tools;
  ChatState state;
  // setsid takes the sleeper out of the tool's group, and it keeps standard output open. The
  // tool ends only once the sleeper is on its own.
  const std::string detached = tools / "detached";
  auto command = command_for(tools, "claude",
                             "/usr/bin/setsid /bin/sh -c " +
                                 ai_testing::shell_quote("echo > '" + detached + "'; exec /bin/sleep 3") +
                                 " & while [ ! -e " + ai_testing::shell_quote(detached) + " ]; do :; done; echo hecho",
                             tools.home());
  auto start = std::chrono::steady_clock::now();
  // The tool prints `hecho` and exits well before the limit, but the sleeper keeps the output open
  // for 3 seconds, so the end of the stream is not reached. The limit must cover reading as well
  // as the process, and the result is the timeout even though text had arrived.
  auto ran = run_chat_cli(state, command, std::nullopt, 1000ms, std::nullopt);
  ASSERT_FALSE(ran);
  EXPECT_EQ(ai_testing::failure(ran), "La IA tardó demasiado en responder. Volvé a intentarlo.");
  // The bound lies below the sleeper's 3 seconds, so passing shows that the run did not wait for
  // it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST(ChatRun, AToolThatCannotStartIsTheFailureSentence) {
  ai_testing::StandInTools tools;
  ChatState state;
  auto command = command_for(tools, "claude", "echo", tools.home() + "/falta");  // no such working folder
  // The script is present and would work; only the change to its working folder fails. The user
  // gets the general sentence and no system error.
  EXPECT_EQ(ai_testing::failure(run_chat_cli(state, command, std::nullopt, 5000ms, std::nullopt)),
            tessaro::CHAT_FAILED_TEXT);
}

TEST(ChatRun, AtExitEveryRecordedToolEndsWithWhatItStarted) {
  ai_testing::StandInTools tools;
  ChatState state;
  const std::string body = "/bin/sleep 100 & echo $! > \"$RUN/child\"; wait";
  auto answer = command_for(tools, "codex", body, tools.home());
  auto check = command_for(tools, "claude", body, tools.home());
  auto first = std::async(std::launch::async, [&] {
    return run_chat_cli(state, answer, std::string("p"), 60000ms, std::string("pregunta-3"));
  });
  // The second run starts only after the first is recorded, so each index below belongs to a known
  // run.
  ASSERT_TRUE(tools.wait_for_runs(1));
  // This run has no request id and so cannot be cancelled, yet it must be recorded like the other
  // in order to be ended at exit.
  auto second =
      std::async(std::launch::async, [&] { return run_chat_cli(state, check, std::nullopt, 60000ms, std::nullopt); });
  ASSERT_TRUE(tools.wait_for_runs(2));
  // A run is recorded before its script has written `child`, so each file gets up to 100 waits of
  // 10 ms. Without this, the ids read later could be empty and `std::stoi` would throw.
  for (int i = 0; i < 2; ++i) {
    std::string child = tools.record() + "/run-" + std::to_string(i) + "/child";
    for (int wait = 0; wait < 100 && shell::testing::file_content(child).empty(); ++wait)
      std::this_thread::sleep_for(10ms);
  }
  state.processes.with([](auto& ids) { EXPECT_EQ(ids.size(), 2u); });

  tessaro::kill_chat_processes(state.processes);
  state.processes.with([](auto& ids) { EXPECT_TRUE(ids.empty()); });
  for (const auto& run : tools.runs()) EXPECT_TRUE(ai_testing::process_ended(run.pid));
  for (int i = 0; i < 2; ++i) {
    int child = std::stoi(shell::testing::file_content(tools.record() + "/run-" + std::to_string(i) + "/child"));
    // The sleepers were started by the tools, not by this process, so their end is waited for
    // instead of being expected at once.
    EXPECT_TRUE(ai_testing::waits_for_end(child)) << "child of run " << i;
  }
  // Both runs notice the end and return on their own.
  EXPECT_EQ(first.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(second.wait_for(2s), std::future_status::ready);
}

TEST(ChatRun, LocksLeftByAFailedHolderArePassedOver) {
  ai_testing::StandInTools tools;
  ChatState state;
  // Recorded while the list still works, so that the negative answer further down shows the list
  // is no longer consulted, not that the id was never there.
  tessaro::cancel_request(state.cancelled, "pregunta-4");
  // An exception inside `with` does not escape: the call reports false, and from then on the value
  // behind that lock is treated as unavailable. Two exception types are used, so handling must not
  // depend on one of them.
  EXPECT_FALSE(state.cancelled.with([](auto&) { throw std::runtime_error("fails"); }));
  EXPECT_FALSE(state.processes.with([](auto&) { throw std::bad_alloc(); }));

  tessaro::cancel_request(state.cancelled, "pregunta-5");  // records nothing
  EXPECT_FALSE(tessaro::is_request_cancelled(state.cancelled, "pregunta-4"));
  // Not cancelled and not recorded, the run still runs.
  auto command = command_for(tools, "claude", "/bin/sleep 100", tools.home());
  auto running = std::async(std::launch::async, [&] {
    return run_chat_cli(state, command, std::nullopt, 1000ms, std::string("pregunta-4"));
  });
  ASSERT_TRUE(tools.wait_for_runs(1));
  // The tool could not be recorded, so there is no id to end. It has to be seen alive before the
  // 1000 ms limit runs out.
  tessaro::kill_chat_processes(state.processes);  // ends nothing
  EXPECT_FALSE(ai_testing::process_ended(tools.runs()[0].pid));
  // The time limit needs neither list, so it still ends the run when cancelling and ending at exit
  // no longer work.
  EXPECT_EQ(ai_testing::failure(running.get()), "La IA tardó demasiado en responder. Volvé a intentarlo.");
}

}  // namespace
