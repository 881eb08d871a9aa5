// Handing the process over to the new program.
#include "shell/updater/self_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/fs_test_support.h"

namespace {

using namespace shell::updater;
using shell::testing::put_file;
using shell::testing::TempFolder;

// Linux appends " (deleted)" to the target of a process's executable link once the file is
// unlinked. Such a text no longer names a file that could be started, so it gives no path, and
// neither does an empty one.
TEST(UpdaterSelf, KnowsWhenItsFileIsGone) {
  EXPECT_EQ(executable_from_link("/opt/corvela/corvela-tessaro").value_or(""), "/opt/corvela/corvela-tessaro");
  EXPECT_FALSE(executable_from_link("/opt/corvela/corvela-tessaro (deleted)"));
  EXPECT_FALSE(executable_from_link(""));

  // The test runner starts this binary by a path, which leads to the same file.
  auto running = running_executable();
  ASSERT_TRUE(running) << running.error().message;
  auto arguments = process_arguments();
  ASSERT_TRUE(arguments);
  EXPECT_EQ(*running, std::filesystem::canonical(arguments->front()).string());
}

TEST(UpdaterSelf, RelaunchRunsTheNamedFileWithTheArguments) {
  TempFolder folder;
  std::string program = folder / "corvela-tessaro";
  // The script prints its first two arguments between a bar, so an argument split at its space
  // would show. Exit code 7 can only come from the script having run.
  put_file(program, "#!/bin/sh\necho \"args:$1|$2\" >&2\nexit 7\n");
  ::chmod(program.c_str(), 0755);

  EXPECT_EXIT(relaunch(program, {"corvela-tessaro", "con espacio", "--automation"}), ::testing::ExitedWithCode(7),
              "args:con espacio\\|--automation");

  // No child process is needed here: relaunch returns only when the start fails, and then it gives
  // the error with the system's error number.
  shell::Error missing = relaunch(folder / "absent", {"absent"});
  EXPECT_EQ(missing.os_errno, ENOENT);
  EXPECT_NE(missing.message.find("the new version could not be started"), std::string::npos);
}

}  // namespace
