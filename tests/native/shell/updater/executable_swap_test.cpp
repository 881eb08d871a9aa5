// Putting an update in place: the atomic swap of the program file.
#include "shell/updater/executable_swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/fs_test_support.h"

namespace {

using namespace shell::updater;
using shell::testing::file_content;
using shell::testing::make_folder;
using shell::testing::mode_of;
using shell::testing::names_in;
using shell::testing::put_file;
using shell::testing::TempFolder;

// Starts from mode 0700, so the 0755 expected at the end cannot simply be the old file's mode left
// in place.
TEST(UpdaterSwap, ReplacesTheFileByRenameWithMode0755) {
  TempFolder folder;
  std::string program = folder / "corvela-tessaro";
  put_file(program, "old program");
  ::chmod(program.c_str(), 0700);
  // The running program keeps its open image: a swap must give the name a new file, never
  // write into the old one.
  int old_image = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old_image, 0);
  // With this umask a file created as 0755 would end up as 0700 (0755 & ~077). The swap must
  // therefore set the mode explicitly for the check below to hold.
  mode_t old_umask = ::umask(077);

  auto replaced = replace_executable(program, "new program");
  ::umask(old_umask);
  ASSERT_TRUE(replaced) << replaced.error().describe();
  EXPECT_EQ(file_content(program), "new program");
  EXPECT_EQ(mode_of(program), 0755u);
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"corvela-tessaro"});
  char old_bytes[32] = {};
  // The descriptor still refers to the old file, whose 11 bytes must be unchanged. The zeroed
  // buffer ends the text for the string comparison.
  EXPECT_EQ(::pread(old_image, old_bytes, sizeof old_bytes, 0), 11);
  EXPECT_STREQ(old_bytes, "old program");
  ::close(old_image);
}

TEST(UpdaterSwap, AFailedRenameLeavesNoTemporary) {
  TempFolder folder;
  std::string target = folder / "corvela-tessaro";
  // The target is a folder with content, which a rename cannot replace with a regular file. The
  // surrounding folder stays writable, so the temporary can be written and only the last step
  // fails.
  make_folder(target);
  put_file(target + "/keep", "x");

  auto replaced = replace_executable(target, "new program");
  ASSERT_FALSE(replaced);
  EXPECT_NE(replaced.error().message.find("could not put the new program file in place"), std::string::npos);
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"corvela-tessaro"});
  EXPECT_EQ(file_content(target + "/keep"), "x");
}

TEST(UpdaterSwap, RefusesAFolderItMayNotWriteTo) {
  TempFolder folder;
  std::string locked = folder / "bin";
  make_folder(locked);
  std::string program = locked + "/corvela-tessaro";
  // The file exists before write permission is taken from bin. The outer folder is opened to 0755
  // so that user 65534 can still get through to bin. In the child the group is dropped first,
  // because after setuid it would no longer have the right to change it. Exit code 2 means the
  // privileges could not be dropped, 0 that the swap wrongly succeeded, and 3 the expected
  // refusal.
  put_file(program, "old program");
  ::chmod(locked.c_str(), 0555);
  ::chmod(folder.path().c_str(), 0755);

  // Root may write anywhere, so the attempt runs as an ordinary user in a forked child.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        auto replaced = replace_executable(program, "new program");
        if (replaced) std::_Exit(0);
        std::fprintf(stderr, "%s\n", replaced.error().describe().c_str());
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "cannot install the update: the folder .*/bin is not writable");
  EXPECT_EQ(file_content(program), "old program");
  EXPECT_EQ(names_in(locked), std::set<std::string>{"corvela-tessaro"});
  ::chmod(locked.c_str(), 0755);
}

}  // namespace
