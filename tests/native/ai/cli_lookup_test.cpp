/*
 * Pins down where a command-line tool is looked for and which candidate wins. The folder list is
 * checked first on its own, from an Environment built by hand, and then find_cli is run over
 * temporary folders holding real files, folders and links. The answer is the path as found in the
 * search, or nullopt when no folder has a usable file.
 */
#include "src/ai/cli_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/fs_test_support.h"

namespace {

using shell::testing::make_folder;
using shell::testing::make_symlink;
using shell::testing::put_file;
using shell::testing::TempFolder;
using tessaro::Environment;
using tessaro::find_cli;

using namespace std::chrono_literals;

// Writes a minimal script and then sets mode 0755, so that the file is executable as an installed
// tool would be.
void put_tool(const std::string& path) {
  put_file(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), 0755);
}

TEST(ToolSearchFolders, FollowThePathThenTheHomeFoldersThenTheSystemFolders) {
  // PATH splits into five entries here. The empty one, "relativa" and "./b" are dropped because
  // they are not absolute, and "/opt/c/" keeps its trailing slash.
  Environment environment({{"PATH", "/opt/a::relativa:./b:/opt/c/"}, {"HOME", "/home/docente"}});
  EXPECT_EQ(tessaro::tool_search_folders(environment),
            (std::vector<std::string>{"/opt/a", "/opt/c/", "/home/docente/.npm-global/bin", "/home/docente/.local/bin",
                                      "/home/docente/bin", "/home/docente/.codex/bin", "/usr/local/bin", "/usr/bin",
                                      "/bin"}));
  // Without PATH or HOME the fixed folders are still searched; a relative HOME is no home.
  EXPECT_EQ(tessaro::tool_search_folders(Environment(Environment::Values{{"HOME", "casa"}})),
            (std::vector<std::string>{"/usr/local/bin", "/usr/bin", "/bin"}));
}

TEST(FindCli, TakesTheFirstFileInSearchOrder) {
  TempFolder root;
  make_folder(root / "primero");
  make_folder(root / "segundo");
  make_folder(root / "home");
  make_folder(root / "home/.local");
  make_folder(root / "home/.local/bin");
  put_tool(root / "segundo/codex");
  put_tool(root / "home/.local/bin/codex");
  // "primero" exists but is empty, so the search has to go on to the next entry instead of
  // stopping at the first folder.
  std::string path = root / "primero" + ":" + root / "segundo";
  Environment environment({{"PATH", path}, {"HOME", root / "home"}});

  // Both "segundo" and the home folder hold a codex; PATH entries come before the home folders.
  EXPECT_EQ(find_cli("codex", environment), root / "segundo/codex");
  // Found in the home folder when the PATH entries lack it.
  EXPECT_EQ(find_cli("codex", Environment(Environment::Values{{"PATH", root / "primero"}, {"HOME", root / "home"}})),
            root / "home/.local/bin/codex");
  EXPECT_EQ(find_cli("claude", environment), std::nullopt);
}

TEST(FindCli, AFolderDoesNotCountAndALinkToAFileDoes) {
  TempFolder root;
  make_folder(root / "a");
  make_folder(root / "a/codex");  // a folder that bears the tool's name
  make_folder(root / "b");
  put_tool(root / "real-codex");
  make_symlink(root / "real-codex", root / "b/codex");
  make_folder(root / "c");
  make_symlink(root / "nada", root / "c/codex");  // a link to nothing cannot be read
  // The two unusable candidates are placed first: the broken link in "c", then the folder in "a".
  // Only by passing over both does the search reach "b", and it answers the link's own path, not
  // that of its target.
  Environment environment({{"PATH", root / "c" + ":" + root / "a" + ":" + root / "b"}});
  EXPECT_EQ(find_cli("codex", environment), root / "b/codex");
}

TEST(FindCli, RelativeAndEmptyPathEntriesAreNotSearched) {
  TempFolder root;
  make_folder(root / "bin");
  put_tool(root / "bin/codex");
  // From inside this folder the relative entry "bin" would lead to a real tool, so the nullopt
  // below shows that the entry was skipped and not merely that nothing was there.
  shell::testing::WorkingFolderChange inside(root.path());
  EXPECT_EQ(find_cli("codex", Environment(Environment::Values{{"PATH", "bin:"}})), std::nullopt);
  EXPECT_EQ(find_cli("codex", Environment(Environment::Values{{"PATH", "bin:" + root / "bin"}})), root / "bin/codex");
}

}  // namespace
