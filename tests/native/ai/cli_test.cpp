/*
 * Runs small shell scripts through run_cli and checks the text, the success flag, the time limit
 * and what becomes of the processes a script starts. Each script is written into a StandInTools
 * folder, which also records the arguments and environment of each run, so a test can look at both
 * sides of the call. A run that ends by itself gives a result even with a failing exit code; a
 * tool that cannot be started or exceeds its limit gives an error sentence.
 */
#include "src/ai/cli.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/timing.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::testing::TempFolder;

using namespace std::chrono_literals;

// One tool run by run_cli: the script's body, and what the run answers.
struct RunCase {
  const char* what;
  std::string body;
  std::string text;
  // True only for exit code 0; a false here still comes with the tool's text and is not an error
  // of run_cli.
  bool success;
};

TEST(RunCli, CombinesTheStreamsOfAFinishedRun) {
  ai_testing::StandInTools tools;
  // The line feed between the streams is added only when both have text: "out" and "err" become
  // "out\nerr", while a lone error text gets none in front. The bytes \377\376 can't occur in
  // UTF-8, so that error stream is dropped whole and the output is kept.
  const RunCase cases[] = {
      {"output only", "echo uno", "uno\n", true},
      {"error only: no leading line feed", "echo malo >&2", "malo\n", true},
      {"both: output, a line feed, errors", "printf out; printf err >&2", "out\nerr", true},
      {"invalid UTF-8 on standard error counts as empty", R"(echo 'codex 1.2.3'; printf '\377\376' >&2)",
       "codex 1.2.3\n", true},
      {"exit code 1 is a finished run", "echo 'no conectado'; exit 1", "no conectado\n", false},
      {"nothing at all", "exit 0", "", true},
  };
  for (const auto& c : cases) {
    tools.write("tool", c.body);
    auto ran = tessaro::run_cli(tools.path("tool"), {"--version"}, 4000ms);
    ASSERT_TRUE(ran) << c.what << ": " << ran.error();
    EXPECT_EQ(ran->text, c.text) << c.what;
    EXPECT_EQ(ran->success, c.success) << c.what;
  }
}

TEST(RunCli, PassesTheArgumentsAndKeepsTheProgramsEnvironment) {
  ai_testing::StandInTools tools;
  tools.write("codex", "exit 0");
  ::setenv("TESSARO_RUN_CLI_PROBE", "sí", 1);
  // The empty last argument must arrive as an argument of its own, which the recorded list below
  // confirms.
  ASSERT_TRUE(tessaro::run_cli(tools.path("codex"), {"login", "status", ""}, 4000ms));
  ::unsetenv("TESSARO_RUN_CLI_PROBE");
  auto runs = tools.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"login", "status", ""}));
  EXPECT_NE(std::find(runs[0].environment.begin(), runs[0].environment.end(), "TESSARO_RUN_CLI_PROBE=sí"),
            runs[0].environment.end());
}

TEST(RunCli, CutsTheTextAtACharacterBoundaryBelow32000Bytes) {
  // 20,000 two-byte characters: cut to exactly 32,000 bytes. One byte more in front: byte
  // 32,000 would split a character, so 31,999.
  std::string twenty_thousand;
  // In UTF-8 "é" takes two bytes, so this builds 40,000 bytes, well over the limit.
  for (int i = 0; i < 20000; ++i) twenty_thousand += "é";
  EXPECT_EQ(tessaro::combine_cli_streams(twenty_thousand, "").size(), 32000u);
  // The leading "a" plus 15,999 whole characters is 1 + 31,998 = 31,999 bytes; one more character
  // would end at 32,001.
  EXPECT_EQ(tessaro::combine_cli_streams("a" + twenty_thousand, "").size(), 31999u);

  ai_testing::StandInTools tools;
  // 2,000 rounds of ten two-byte characters print 40,000 bytes, so the same cut is seen on a real
  // run.
  tools.write("tool", R"(i=0; while [ $i -lt 2000 ]; do printf 'éééééééééé'; i=$((i+1)); done)");
  auto ran = tessaro::run_cli(tools.path("tool"), {}, 4000ms);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->text.size(), 32000u);
}

TEST(RunCli, FailuresAnswerTheirSentences) {
  TempFolder root;
  EXPECT_EQ(ai_testing::failure(tessaro::run_cli(root / "falta", {}, 4000ms)), "No se pudo revisar el proveedor");

  ai_testing::StandInTools tools;
  // The script notes its child's process id in the run's record folder, then waits on it, so it
  // would last 100 seconds if left alone.
  tools.write("never-ends", "/bin/sleep 100 & echo $! > \"$RUN/child\"; wait");
  // Long enough for the tool to start its child on a loaded machine, so the record is there to check.
  constexpr auto limit = 1500ms;
  auto start = std::chrono::steady_clock::now();
  auto ran = tessaro::run_cli(tools.path("never-ends"), {}, limit);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ai_testing::failure(ran), "El proveedor tardó demasiado en responder");
  EXPECT_GE(took, limit);
  // The end is noticed by polling, so the run may overshoot its limit by one poll interval plus a
  // margin, widened for slow machines.
  EXPECT_LT(took, limit + (tessaro::kCliPoll + 200ms) * testing_support::kTimingSlack);
  // Force-ended with what it started.
  std::string child = shell::testing::file_content(tools.record() + "/run-0/child");
  ASSERT_FALSE(child.empty()) << "the tool was ended before it started its child";
  EXPECT_TRUE(ai_testing::waits_for_end(std::stoi(child)));
}

TEST(RunCli, AToolThatFillsItsPipeBeforeEndingReachesTheTimeLimit) {
  // Its output is read only once it has ended, and it cannot end while the pipe is full.
  ai_testing::StandInTools tools;
  // 200,000 bytes exceed the usual 64 KiB capacity of a Linux pipe, so the write blocks.
  tools.write("chatty", "/usr/bin/head -c 200000 /dev/zero");
  EXPECT_EQ(ai_testing::failure(tessaro::run_cli(tools.path("chatty"), {}, 300ms)),
            "El proveedor tardó demasiado en responder");
}

TEST(RunCli, WhatTheToolLeftRunningDoesNotHoldTheRunOpen) {
  ai_testing::StandInTools tools;
  // The background sleep inherits the script's output, so a reader waiting for end of file would
  // hang for its 100 seconds although the script has ended.
  tools.write("leaves-a-child", "/bin/sleep 100 & echo $! > \"$RUN/child\"; echo 'codex 9'");
  auto start = std::chrono::steady_clock::now();
  auto ran = tessaro::run_cli(tools.path("leaves-a-child"), {"--version"}, 4000ms);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->text, "codex 9\n");
  // The bound lies below the 4,000 ms limit as well, so the run has to end with the script and not
  // by timing out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
  // The leftover child is ended too, even though the run succeeded.
  EXPECT_TRUE(ai_testing::waits_for_end(std::stoi(shell::testing::file_content(tools.record() + "/run-0/child"))));
}

}  // namespace
