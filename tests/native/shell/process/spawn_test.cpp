/*
 * Runs small system tools through spawn_process and checks what reaches them: arguments, folder,
 * environment, descriptors, signal settings and input. Most tests go through output_of, which
 * reads the output to its end before reaping, so a tool that fills the pipe cannot block for ever.
 */
#include "shell/process/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "shell/core/file_descriptor.h"
#include "shell/process/stream_io.h"
#include "support/fs_test_support.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::spawn_process;
using shell::SpawnRequest;
using shell::testing::TempFolder;

std::string read_all(shell::UniqueFd fd) { return shell::read_capped(fd.get(), 1 << 20).bytes; }

// Runs a /bin/sh script to its end and answers its standard output.
std::string output_of(const SpawnRequest& request) {
  auto child = spawn_process(request);
  EXPECT_TRUE(child) << (child ? "" : child.error().describe());
  if (!child) return {};
  std::string out = read_all((*child)->take_output());
  (*child)->reap();
  return out;
}

TEST(Spawn, PassesArgumentsWorkFolderAndTheGivenEnvironmentOnly) {
  TempFolder folder;
  // The argument "sh" after the script becomes $0, so "$@" starts at "uno". The empty argument
  // must arrive as one of its own and prints as [].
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
  // With 0, 1 or 2 the descriptor would be one of the standard streams and the test would prove
  // nothing.
  ASSERT_GE(leaky, 3);
  // An ignored signal stays ignored across exec, so the tool would inherit this setting if the
  // spawn did not reset it.
  auto previous = ::signal(SIGPIPE, SIG_IGN);
  std::string out = output_of({
      .program = "/bin/sh",
      .arguments = {"-c",
                    "ls /proc/self/fd | /usr/bin/sort -n | /usr/bin/tr '\\n' ' '; echo; "
                    "/bin/grep -E '^SigIgn' /proc/self/status"},
  });
  ::signal(SIGPIPE, previous);
  ::close(leaky);
  // ls itself holds one descriptor for the listing, so 0, 1, 2 and that one.
  EXPECT_EQ(out.substr(0, out.find('\n')), "0 1 2 3 ");
  // The 7 skips the label "SigIgn:" itself, and stoull then passes over the blank before the
  // hexadecimal mask.
  std::string ignored = out.substr(out.find("SigIgn:") + 7);
  unsigned long long mask = std::stoull(ignored, nullptr, 16);
  // Signal n is bit n - 1 of the mask: SIGPIPE is 13 on Linux, so bit 12, or 0x1000.
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE stays ignored in the tool";
}

TEST(Spawn, NullInputAndPipedInput) {
  std::string null_input = output_of({.program = "/bin/sh", .arguments = {"-c", "/bin/cat; echo fin"}});
  // cat meets the end of its input at once, so only the echo prints.
  EXPECT_EQ(null_input, "fin\n");

  auto child = spawn_process({.program = "/bin/cat", .input = shell::ToolInput::Pipe});
  ASSERT_TRUE(child);
  {
    // The block closes the write end when it is left. Without that, cat would wait for more input
    // and the read below would not end.
    shell::UniqueFd input = (*child)->take_input();
    ASSERT_TRUE(shell::write_all(input.get(), "hola\n"));
  }
  EXPECT_EQ(read_all((*child)->take_output()), "hola\n");
  EXPECT_EQ((*child)->reap(), 0);
}

}  // namespace
