#include "shell/os/canonical_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/fs_test_support.h"

namespace shell {
namespace {

using testing::make_folder;
using testing::make_symlink;
using testing::put_file;
using testing::TempFolder;

// home/notes/a.md        a note
// home/out -> outside    links that lead out of home, absolute and relative
// home/rel_out -> ../<outside>
// home/inner -> home/notes, home/rel_inner -> notes, home/chain -> inner
// home/dangling -> outside/missing.md
// home/loop_a <-> home/loop_b
// home/broken -> missing/../notes
class CanonicalPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    make_folder(home / "notes");
    put_file(home / "notes/a.md", "nota");
    put_file(outside / "secret.txt", "secreto");
    make_symlink(outside.path(), home / "out");
    make_symlink("../" + std::filesystem::path(outside.path()).filename().string(), home / "rel_out");
    make_symlink(home / "notes", home / "inner");
    make_symlink("notes", home / "rel_inner");
    make_symlink("inner", home / "chain");
    make_symlink(outside / "missing.md", home / "dangling");
    make_symlink("loop_b", home / "loop_a");
    make_symlink("loop_a", home / "loop_b");
    make_symlink("missing/../notes", home / "broken");
  }

  TempFolder home;
  TempFolder outside;
};

struct Case {
  std::string input;
  FinalComponent mode;
  std::string expected;      // the canonical form, when it succeeds
  std::string error = {};    // the start of the error text, when it fails
  int os_errno = 0;
};

TEST_F(CanonicalPathTest, TableOfPaths) {
  const std::string& h = home.path();
  const std::string& o = outside.path();
  const std::string outside_name = std::filesystem::path(o).filename().string();
  constexpr auto F = FinalComponent::Follow;
  constexpr auto K = FinalComponent::Keep;
  const Case cases[] = {
      // Escape attempts: refused outright, whatever exists on disk
      {h + "/../" + outside_name + "/secret.txt", F, "", "path traversal is not allowed"},
      {h + "/notes/..", K, "", "path traversal is not allowed"},
      {h + "/notes/../../..", F, "", "path traversal is not allowed"},
      {"..", F, "", "path is not absolute"},
      {"", F, "", "path is not absolute"},
      {"notes/a.md", F, "", "path is not absolute"},
      {"./" + h, F, "", "path is not absolute"},
      {h + std::string("/notes\0/../x", 12), F, "", "path contains a NUL character"},
      // Escape attempts through links: the canonical form shows where they lead
      {h + "/out/secret.txt", F, o + "/secret.txt"},
      {h + "/rel_out/secret.txt", F, o + "/secret.txt"},
      {h + "/out", F, o},
      {h + "/out/new/deeper/file.md", F, o + "/new/deeper/file.md"},
      {h + "/dangling", F, o + "/missing.md"},
      {h + "/out/secret.txt", K, o + "/secret.txt"},  // Keep only spares the last component
      // Keep: the entry itself
      {h + "/out", K, h + "/out"},
      {h + "/dangling", K, h + "/dangling"},
      {h + "/loop_a", K, h + "/loop_a"},
      // Normalisation
      {h + "/./notes//a.md", F, h + "/notes/a.md"},
      {h + "//notes///a.md/", K, h + "/notes/a.md"},
      {h + "/notes/./.", F, h + "/notes"},
      {h + "/notes/...", F, h + "/notes/..."},  // only ".." itself is traversal
      {h + "/notes/..a", F, h + "/notes/..a"},
      {"/", F, "/"},
      {"//", K, "/"},
      // Links that stay inside
      {h + "/inner/a.md", F, h + "/notes/a.md"},
      {h + "/rel_inner/a.md", F, h + "/notes/a.md"},
      {h + "/chain/a.md", K, h + "/notes/a.md"},
      {h + "/inner/new/b.md", F, h + "/notes/new/b.md"},
      {h + "/inner", F, h + "/notes"},
      // What does not resolve
      {h + "/loop_a", F, "", "Too many levels of symbolic links", ELOOP},
      {h + "/loop_a/x", K, "", "Too many levels of symbolic links", ELOOP},
      {h + "/broken", F, "", "No such file or directory", ENOENT},
      {h + "/notes/a.md/x", F, h + "/notes/a.md/x"},  // the operation itself will say ENOTDIR
      {h + "/missing/x/y", F, h + "/missing/x/y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + (c.mode == F ? " (Follow)" : " (Keep)"));
    auto result = canonicalize(c.input, c.mode);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error().describe();
      EXPECT_EQ(*result, c.expected);
    } else {
      ASSERT_FALSE(result) << *result;
      EXPECT_TRUE(result.error().message.starts_with(c.error)) << result.error().message;
      EXPECT_EQ(result.error().os_errno, c.os_errno);
    }
  }
}

TEST(CanonicalOrGiven, ResolvesExistingEntriesOnly) {
  TempFolder temp;
  make_folder(temp / "notas");
  put_file(temp / "notas/a.md", "a");
  make_symlink(temp / "notas", temp / "enlace");
  EXPECT_EQ(canonical_or_given(temp / "enlace/a.md"), temp / "notas/a.md");
  EXPECT_EQ(canonical_or_given(temp / "notas//./a.md"), temp / "notas/a.md");
  // Whatever cannot be resolved is kept exactly as given.
  EXPECT_EQ(canonical_or_given(temp / "enlace//falta.md"), temp / "enlace//falta.md");
  EXPECT_EQ(canonical_or_given("notas/a.md"), "notas/a.md");
}

}  // namespace
}  // namespace shell
