/*
 * Starts real programs through the spawn functions and checks what they receive, how they end and
 * how their output is read. Most spawn tests run a short shell script whose output reports its own
 * arguments, environment, descriptors or signals. The child process tests follow one child through
 * polling, killing and reaping, and the last tests feed pipes directly to the capped reader and
 * the line reader.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "fs_test_support.h"
#include "shell/core/file_descriptor.h"
#include "shell/process/line_reader.h"
#include "shell/process/spawn.h"
#include "shell/process/stream_io.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::spawn_process;
using shell::SpawnRequest;
using shell::testing::TempFolder;

// The cap is 1,048,576 bytes; longer output would be cut there.
std::string read_all(shell::UniqueFd fd) { return shell::read_capped(fd.get(), 1 << 20).bytes; }

// Runs a /bin/sh script to its end and answers its standard output.
std::string output_of(SpawnRequest request) {
  auto child = spawn_process(request);
  EXPECT_TRUE(child) << (child ? "" : child.error().describe());
  if (!child) return {};
  // Output is read to its end before reaping. A tool that fills the pipe blocks until someone
  // reads, so waiting for its exit first could hang.
  std::string out = read_all((*child)->take_output());
  (*child)->reap();
  return out;
}

TEST(Spawn, PassesArgumentsWorkFolderAndTheGivenEnvironmentOnly) {
  TempFolder folder;
  std::string out = output_of({
      .program = "/bin/sh",
      .arguments = {"-c", R"(printf '[%s]' "$@"; echo; pwd -P; /usr/bin/env)", "sh", "uno", "", "dos tres"},
      .environment = std::vector<std::string>{"SOLO=esto", "OTRA=también"},
      .work_folder = folder.path(),
  });
  // dash adds PWD for its own children; nothing of the test's environment reaches the tool.
  EXPECT_EQ(out, "[uno][][dos tres]\n" + folder.path() + "\nSOLO=esto\nOTRA=también\nPWD=" + folder.path() + "\n");
}

TEST(Spawn, InheritsTheEnvironmentWhenNoneIsGiven) {
  ::setenv("TESSARO_SPAWN_PROBE", "heredado", 1);
  std::string out = output_of({.program = "/bin/sh", .arguments = {"-c", "echo \"$TESSARO_SPAWN_PROBE\""}});
  ::unsetenv("TESSARO_SPAWN_PROBE");
  EXPECT_EQ(out, "heredado\n");
}

TEST(Spawn, StartFailuresAreErrors) {
  TempFolder folder;
  EXPECT_FALSE(spawn_process({.program = folder / "no-existe"}));
  EXPECT_FALSE(spawn_process({.program = folder.path()}));  // a folder is not executable
  EXPECT_FALSE(spawn_process({.program = "/bin/true", .work_folder = folder / "falta"}));
}

TEST(Spawn, TheToolGetsOnlyItsThreeStreamsAndDefaultSignals) {
  // A descriptor the program opened without close-on-exec must not leak into the tool.
  int leaky = ::open("/dev/null", O_RDONLY);
  // A lower number would be one of the three standard streams, and the test would prove nothing.
  ASSERT_GE(leaky, 3);
  // An ignored signal stays ignored across exec, unlike a handler, so the tool would inherit this
  // unless the spawn code resets it.
  auto previous = ::signal(SIGPIPE, SIG_IGN);
  std::string out = output_of({
      .program = "/bin/sh",
      .arguments = {"-c", "ls /proc/self/fd | /usr/bin/sort -n | /usr/bin/tr '\\n' ' '; echo; "
                          "/bin/grep -E '^SigIgn' /proc/self/status"},
  });
  ::signal(SIGPIPE, previous);
  ::close(leaky);
  // ls itself holds one descriptor for the listing, so 0, 1, 2 and that one.
  EXPECT_EQ(out.substr(0, out.find('\n')), "0 1 2 3 ");
  std::string ignored = out.substr(out.find("SigIgn:") + 7);
  // The kernel prints a hex mask in which bit n-1 stands for signal n. SIGPIPE is 13 on common
  // Linux systems, so its bit is 12, or 0x1000.
  unsigned long long mask = std::stoull(ignored, nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE stays ignored in the tool";
}

TEST(Spawn, NullInputAndPipedInput) {
  // With no input asked for, cat must meet the end of input at once; otherwise `fin` would not be
  // printed.
  std::string null_input = output_of({.program = "/bin/sh", .arguments = {"-c", "/bin/cat; echo fin"}});
  EXPECT_EQ(null_input, "fin\n");

  auto child = spawn_process({.program = "/bin/cat", .input = shell::ToolInput::Pipe});
  ASSERT_TRUE(child);
  {
    // The inner block closes this end when it finishes. cat only stops at the end of its input, so
    // the read below would not finish while it stayed open.
    shell::UniqueFd input = (*child)->take_input();
    ASSERT_TRUE(shell::write_all(input.get(), "hola\n"));
  }
  EXPECT_EQ(read_all((*child)->take_output()), "hola\n");
  EXPECT_EQ((*child)->reap(), 0);
}

TEST(ChildProcess, RunsInItsOwnGroupAndKillingItEndsTheWholeGroup) {
  // The shell prints the id of its background sleep and then waits, so there are two processes in
  // the group to check.
  auto child = spawn_process({.program = "/bin/sh", .arguments = {"-c", "/bin/sleep 100 & echo $!; wait"}});
  ASSERT_TRUE(child);
  shell::LineReader reader((*child)->take_output().release(), 64, 64);
  std::string line;
  ASSERT_EQ(reader.next(line), shell::LineReader::Next::Line);
  int grandchild = std::stoi(line);
  // A group is named by its leader's id, so the child leads its own group and the sleep has joined
  // it.
  EXPECT_EQ(::getpgid((*child)->id()), (*child)->id());
  EXPECT_EQ(::getpgid(grandchild), (*child)->id());

  auto running = (*child)->poll_exit();
  ASSERT_TRUE(running);
  // The outer value says that polling worked; the inner one is the exit code and stays empty while
  // the child runs.
  EXPECT_FALSE(running->has_value());
  (*child)->kill_group();
  EXPECT_TRUE(ai_testing::waits_for_end(grandchild));
  // Death by a signal is reported the way shells do it: 128 plus 9 gives 137.
  EXPECT_EQ((*child)->reap(), 128 + SIGKILL);
}

TEST(ChildProcess, PollSeesTheExitCodeWithoutReaping) {
  auto child = spawn_process({.program = "/bin/sh", .arguments = {"-c", "exit 3"}});
  ASSERT_TRUE(child);
  std::optional<int> code;
  // Waits at most about two seconds, in 200 steps of 10 milliseconds.
  for (int i = 0; i < 200 && !code; ++i) {
    auto polled = (*child)->poll_exit();
    ASSERT_TRUE(polled);
    code = *polled;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(code, 3);
  // Still this program's unreaped child: its id cannot have gone to anyone else.
  EXPECT_TRUE(ai_testing::process_ended((*child)->id()));
  // Signal 0 delivers nothing and only checks that the id exists, which holds for an ended child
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
    // Kept as a plain number, because the object that owns the process is gone after this block.
    pid = (*child)->id();
  }
  // Reaped as well: the id no longer names any process of this program.
  EXPECT_NE(::kill(pid, 0), 0);
}

TEST(StreamIo, ReadStopsAtTheCapAndKeepsWhatWasRead) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  shell::UniqueFd read_end(ends[0]);
  {
    shell::UniqueFd write_end(ends[1]);
    ASSERT_TRUE(shell::write_all(write_end.get(), std::string(5000, 'x')));
  }
  auto read = shell::read_capped(read_end.get(), 4096);
  EXPECT_EQ(read.bytes.size(), 4096u);
  EXPECT_FALSE(read.failed);
  // 5000 minus 4096 leaves 904. The write end is already closed, so this read meets the end of the
  // data instead of waiting for more.
  EXPECT_EQ(shell::read_capped(read_end.get(), 4096).bytes.size(), 904u);
  EXPECT_TRUE(shell::read_capped(-1, 10).failed);
}

TEST(StreamIo, WritingToAClosedReaderIsAnErrorNotASignal) {
  // By default SIGPIPE would end the whole test program before write_all could return its error.
  auto previous = ::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  shell::UniqueFd write_end(ends[1]);
  auto written = shell::write_all(write_end.get(), "x");
  ::signal(SIGPIPE, previous);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().os_errno, EPIPE);
}

// Writes everything before reading anything, so `bytes` must fit in the pipe's buffer. Closing the
// write end first lets the reader find the end.
std::vector<std::string> lines_of(const std::string& bytes, std::size_t buffer, std::size_t max_line) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  {
    shell::UniqueFd write_end(ends[1]);
    EXPECT_TRUE(shell::write_all(write_end.get(), bytes));
  }
  shell::UniqueFd read_end(ends[0]);
  shell::LineReader reader(read_end.get(), buffer, max_line);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line) == shell::LineReader::Next::Line) lines.push_back(line);
  return lines;
}

TEST(ToolLineReader, SplitsAtLineFeedsAcrossBufferRefills) {
  using Lines = std::vector<std::string>;
  // A small buffer makes every line cross refills.
  EXPECT_EQ(lines_of("uno\r\ndos\n\ntres", 3, 100), (Lines{"uno", "dos", "", "tres"}));
  EXPECT_EQ(lines_of("a\rb\n", 3, 100), (Lines{"a\rb"}));  // only a carriage return before the feed goes
  EXPECT_EQ(lines_of("fin\r", 8, 100), (Lines{"fin\r"}));  // the last line has no break to drop
  EXPECT_EQ(lines_of("", 8, 100), Lines{});
}

TEST(ToolLineReader, SkipsAnOverlongLineWholeAndGoesOn) {
  using Lines = std::vector<std::string>;
  std::string long_line(50, 'x');
  // The 50 bytes exceed the limit of 20 and also span several refills of the 8-byte buffer; the
  // line after them must still come out whole.
  EXPECT_EQ(lines_of("antes\n" + long_line + "\ndespués\n", 8, 20), (Lines{"antes", "después"}));
  // An overlong line that ends without a feed is dropped too, not returned in part.
  EXPECT_EQ(lines_of("antes\n" + long_line, 8, 20), (Lines{"antes"}));
  // The limit is inclusive: exactly 20 bytes still count as a line.
  EXPECT_EQ(lines_of(std::string(20, 'y') + "\n", 8, 20), (Lines{std::string(20, 'y')}));
}

}  // namespace
