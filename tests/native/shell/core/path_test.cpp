// The one rule by which paths are split into components, and what is built on it.
#include "shell/core/path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(PathComponents, IgnoreRepeatedAndTrailingSlashesButNotCase) {
  using shell::path_components;
  EXPECT_EQ(path_components("/usr//bin/"), path_components("/usr/bin"));
  EXPECT_EQ(path_components("/usr/./bin"), path_components("/usr/bin"));
  EXPECT_NE(path_components("/usr/Bin"), path_components("/usr/bin"));
  EXPECT_NE(path_components("usr/bin"), path_components("/usr/bin"));
}

TEST(SamePath, SplitsOnSlashOnlyAndKeepsLetterCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"/notas/a.md", "/notas/a.md", true},
      {"/notas//a.md", "/notas/a.md", true},       // repeated separators
      {"/notas/./a.md", "/notas/a.md", true},      // "." inside
      {"/notas/", "/notas", true},                 // trailing separator
      {"/Notas/a.md", "/notas/a.md", false},       // letter case counts
      {"/notas\\a.md", "/notas/a.md", false},      // "\" is part of a name here
      {"./a.md", "a.md", false},                   // a leading "." of a relative path counts
      {"notas/a.md", "/notas/a.md", false},        // the root is a component
      {"/notas/../a.md", "/a.md", false},          // ".." is compared, not resolved
  };
  for (const auto& c : cases) EXPECT_EQ(shell::same_path(c.a, c.b), c.same) << c.a << " | " << c.b;
}

TEST(StrictlyInside, NeedsWholeLeadingComponents) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  };
  const Case cases[] = {
      {"/notas/a.md", "/notas", true},
      {"/notas/sub/a.md", "/notas/", true},
      {"/notas", "/notas", false},        // the folder itself
      {"/notas/", "/notas", false},
      {"/notas2/a.md", "/notas", false},  // a longer name is another folder
      {"/a.md", "/", true},
      {"/", "/", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::strictly_inside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
  EXPECT_EQ(shell::parent_path("/notas/a.md"), "/notas");
  EXPECT_EQ(shell::parent_path("/a.md"), "/");
  EXPECT_EQ(shell::parent_path("/"), std::nullopt);
  EXPECT_EQ(shell::parent_path("a.md"), std::nullopt);
}

TEST(SamePath, ComparesSlashSeparatedComponentsWithCase) {
  struct Row {
    const char* a;
    const char* b;
    bool same;
  };
  const Row rows[] = {
      {"/home/ana/Notas", "/home/ana/Notas", true},
      {"/home/ana/Notas/", "/home//ana/./Notas", true},
      {"/", "//", true},
      {"/home/ana/Notas", "/home/ana/notas", false},  // Linux names differ in case
      {"/home/ana\\Notas", "/home/ana/Notas", false},  // "\" is part of a name
      {"/home/ana", "/home/ana/Notas", false},
      {"home/ana", "/home/ana", false},
      {"/home/ana/..", "/home", false},  // no resolution: that is canonicalize's job
  };
  for (const Row& row : rows) {
    EXPECT_EQ(shell::same_path(row.a, row.b), row.same) << row.a << " vs " << row.b;
    EXPECT_EQ(shell::same_path(row.b, row.a), row.same) << row.b << " vs " << row.a;
  }
}

}  // namespace
