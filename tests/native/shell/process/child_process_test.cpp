/*
 * Starts real shell commands through spawn_process and checks the three ways a child ends here: a
 * kill of its group, its own exit, and the loss of its owner. poll_exit only looks, while reap
 * collects the code and frees the id, so the tests poll first and reap last.
 */
#include "shell/process/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "shell/process/line_reader.h"
#include "shell/process/spawn.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::spawn_process;

TEST(ChildProcess, RunsInItsOwnGroupAndKillingItEndsTheWholeGroup) {
  // The shell prints the pid of its background sleep, which is how the test learns the id of a
  // process it did not start itself.
  auto child = spawn_process({.program = "/bin/sh", .arguments = {"-c", "/bin/sleep 100 & echo $!; wait"}});
  ASSERT_TRUE(child);
  shell::LineReader reader((*child)->take_output().release(), 64, 64);
  std::string line;
  ASSERT_EQ(reader.next(line), shell::LineReader::Next::Line);
  int grandchild = std::stoi(line);
  EXPECT_EQ(::getpgid((*child)->id()), (*child)->id());
  EXPECT_EQ(::getpgid(grandchild), (*child)->id());

  auto running = (*child)->poll_exit();
  ASSERT_TRUE(running);
  EXPECT_FALSE(running->has_value());
  (*child)->kill_group();
  EXPECT_TRUE(ai_testing::waits_for_end(grandchild));
  // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137.
  EXPECT_EQ((*child)->reap(), 128 + SIGKILL);
}

TEST(ChildProcess, PollSeesTheExitCodeWithoutReaping) {
  auto child = spawn_process({.program = "/bin/sh", .arguments = {"-c", "exit 3"}});
  ASSERT_TRUE(child);
  std::optional<int> code;
  for (int i = 0; i < 200 && !code; ++i) {
    auto polled = (*child)->poll_exit();
    ASSERT_TRUE(polled);
    code = *polled;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(code, 3);
  // Still this program's unreaped child: its id cannot have gone to anyone else.
  EXPECT_TRUE(ai_testing::process_ended((*child)->id()));
  // Signal 0 delivers nothing and only asks whether the id exists, which holds for an exited child
  // until it is reaped.
  EXPECT_EQ(::kill((*child)->id(), 0), 0);
  EXPECT_EQ((*child)->reap(), 3);
  EXPECT_TRUE((*child)->reaped());
}

TEST(ChildProcess, AnOwnerThatGoesEndsItsTool) {
  int pid;
  {
    auto child = spawn_process({.program = "/bin/sleep", .arguments = {"100"}});
    ASSERT_TRUE(child);
    pid = (*child)->id();
  }
  // Reaped as well: the id no longer names any process of this program.
  EXPECT_NE(::kill(pid, 0), 0);
}

}  // namespace
