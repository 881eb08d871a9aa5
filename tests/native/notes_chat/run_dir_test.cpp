/*
 * Tests the private folder that each chat run works in. `make_chat_run_dir` picks the runtime or
 * temporary folder from the environment, makes or checks a common base folder inside it, and
 * creates a subfolder named from the process id and the next counter value. The result owns that
 * subfolder and deletes it with its content when it goes out of scope, so the tests use inner
 * blocks to decide when that happens. The base folder stays.
 */
#include "src/notes_chat/run_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "src/notes_chat/command.h"
#include "support/fs_test_support.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::testing::TempFolder;
using tessaro::Environment;

Environment runtime_in(const std::string& folder) {
  // `TMPDIR` names a place that must not be used while the runtime folder is valid; falling back
  // to it would put the path outside the test's root and fail the comparison.
  return Environment(Environment::Values{{"XDG_RUNTIME_DIR", folder}, {"TMPDIR", "/nunca"}});
}

// `lstat` reports on a link itself instead of its target. The mask drops the file type and keeps
// the permission bits, with the set-id and sticky bits, so an unexpected special bit also shows.
mode_t mode_of(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(ChatRunDir, NumberedPrivateFoldersThatGoWithTheirOwner) {
  TempFolder root;
  std::atomic<std::uint64_t> counter{0};
  std::string pid = std::to_string(::getpid());
  std::string base = root / "corvela-editor-tessaro";
  {
    // Both owners live at once in this block, so they need different names; the shared counter
    // gives them 0 and 1. The block must close before the base is listed.
    auto first = tessaro::make_chat_run_dir(counter, runtime_in(root.path()));
    auto second = tessaro::make_chat_run_dir(counter, runtime_in(root.path()));
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)->path(), base + "/" + pid + "-0");
    EXPECT_EQ((*second)->path(), base + "/" + pid + "-1");
    EXPECT_EQ(mode_of(base), 0700u);
    EXPECT_EQ(mode_of((*first)->path()), 0700u);
    // A file, a subfolder and a file inside it make the removal work recursively; deleting only an
    // empty folder would leave all of this behind.
    shell::testing::put_file((*first)->path() + "/ultimo.txt", "respuesta");
    shell::testing::make_folder((*first)->path() + "/sub");
    shell::testing::put_file((*first)->path() + "/sub/x", "x");
  }
  EXPECT_TRUE(shell::testing::names_in(base).empty());
}

TEST(ChatRunDir, TheRemovalNeverFollowsALinkOut) {
  TempFolder root;
  TempFolder outside;
  shell::testing::put_file(outside / "nota.md", "mía");
  std::atomic<std::uint64_t> counter{0};
  {
    auto run = tessaro::make_chat_run_dir(counter, runtime_in(root.path()));
    ASSERT_TRUE(run);
    // One link leads to a folder and one to a file. The removal must delete the links as entries;
    // descending through the first would delete the note outside.
    shell::testing::make_symlink(outside.path(), (*run)->path() + "/afuera");
    shell::testing::make_symlink(outside / "nota.md", (*run)->path() + "/nota");
  }
  EXPECT_EQ(shell::testing::file_content(outside / "nota.md"), "mía");
  EXPECT_TRUE(shell::testing::names_in(root / "corvela-editor-tessaro").empty());
}

TEST(ChatRunDir, TheFolderOfRunFoldersMustBeARealFolderOfThisUser) {
  std::atomic<std::uint64_t> counter{0};
  {
    TempFolder root;
    TempFolder elsewhere;
    shell::testing::make_symlink(elsewhere.path(), root / "corvela-editor-tessaro");
    auto run = tessaro::make_chat_run_dir(counter, runtime_in(root.path()));
    ASSERT_FALSE(run);
    EXPECT_EQ(ai_testing::failure(run), tessaro::CHAT_FAILED_TEXT);
    // The refusal has to come before anything is created, or a run folder would already sit where
    // the link leads.
    EXPECT_TRUE(shell::testing::names_in(elsewhere.path()).empty());
  }
  {
    TempFolder root;
    shell::testing::put_file(root / "corvela-editor-tessaro", "");
    EXPECT_FALSE(tessaro::make_chat_run_dir(counter, runtime_in(root.path())));
  }
  {
    // An existing folder of this user that others may read is narrowed before use.
    TempFolder root;
    shell::testing::make_folder(root / "corvela-editor-tessaro");
    ::chmod((root / "corvela-editor-tessaro").c_str(), 0777);
    // The returned owner dies within this statement, but the base remains, so its mode can still
    // be read.
    ASSERT_TRUE(tessaro::make_chat_run_dir(counter, runtime_in(root.path())));
    EXPECT_EQ(mode_of(root / "corvela-editor-tessaro"), 0700u);
  }
  // An ordinary user cannot give a folder away, so the case is skipped for one. Root could write
  // in the folder regardless, so a refusal here comes from the ownership check and not from
  // missing permission.
  if (::geteuid() == 0) {
    // Only root can hand a folder to another user here.
    TempFolder root;
    shell::testing::make_folder(root / "corvela-editor-tessaro");
    ASSERT_EQ(::chown((root / "corvela-editor-tessaro").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(tessaro::make_chat_run_dir(counter, runtime_in(root.path())));
  }
}

TEST(ChatRunDir, AFolderLeftUnderTheSameNameIsNotTakenOver) {
  TempFolder root;
  std::atomic<std::uint64_t> counter{0};
  ASSERT_TRUE(tessaro::make_chat_run_dir(counter, runtime_in(root.path())));  // makes the base, removes -0
  // The call above used number 0, so this is the name the next call will try.
  std::string stale = root / "corvela-editor-tessaro" + "/" + std::to_string(::getpid()) + "-1";
  shell::testing::make_folder(stale);
  shell::testing::put_file(stale + "/de-antes", "x");
  EXPECT_EQ(ai_testing::failure(tessaro::make_chat_run_dir(counter, runtime_in(root.path()))),
            tessaro::CHAT_FAILED_TEXT);
  EXPECT_EQ(shell::testing::file_content(stale + "/de-antes"), "x");
  // The failed attempt used up number 1 although it made nothing. If the counter moved only on
  // success, the stale folder would block every later run of this process.
  EXPECT_TRUE(tessaro::make_chat_run_dir(counter, runtime_in(root.path())));  // the next number works
}

TEST(ChatRunDir, WithoutARuntimeFolderTheTemporaryFolderIsUsed) {
  TempFolder root;
  std::atomic<std::uint64_t> counter{0};
  // The runtime folder is in turn unset, missing on disk and given as a relative path. Each falls
  // back quietly to `TMPDIR` instead of failing.
  for (const auto& values : {Environment::Values{{"TMPDIR", root.path()}},
                             Environment::Values{{"TMPDIR", root.path()}, {"XDG_RUNTIME_DIR", root / "falta"}},
                             Environment::Values{{"TMPDIR", root.path()}, {"XDG_RUNTIME_DIR", "relativa"}}}) {
    auto run = tessaro::make_chat_run_dir(counter, Environment(values));
    ASSERT_TRUE(run);
    // `rfind` with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ((*run)->path().rfind(root / "corvela-editor-tessaro/", 0), 0u);
  }
}

}  // namespace
