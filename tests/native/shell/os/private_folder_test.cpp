/*
 * Checks the modes of folders made for the user alone. Missing folders along a path are created
 * with mode 0700, those already there keep the mode they had, and a file in the way gives an error
 * that names it. Each test works in a temporary folder of its own.
 */
#include "shell/os/private_folder.h"

#include <gtest/gtest.h>

#include "support/fs_test_support.h"

namespace {

using shell::make_private_folder;
using shell::testing::make_folder;
using shell::testing::mode_of;
using shell::testing::ScopedUmask;
using shell::testing::TempFolder;

TEST(PrivateFolder, EachFolderItMakesIsTheUsersAloneWhateverTheUmask) {
  TempFolder root;
  // A umask of zero removes no permission bits, so 0700 below can only come from the mode the
  // function itself sets.
  ScopedUmask open_umask(0);
  ASSERT_TRUE(make_private_folder(root / "datos/share/corvela/"));
  for (const char* made : {"datos", "datos/share", "datos/share/corvela"}) {
    EXPECT_EQ(mode_of(root / made), 0700u) << made;
  }
  EXPECT_EQ(mode_of(root.path()), 0700u) << "mkdtemp's own folder is untouched";
  ASSERT_TRUE(make_private_folder(root / "datos/share/corvela")) << "a second start finds it made";
}

TEST(PrivateFolder, AFolderTheUserAlreadyHadKeepsItsMode) {
  TempFolder root;
  make_folder(root / "compartida");
  // chmod sets the mode exactly, whereas the mode given when a folder is made is reduced by the
  // umask.
  ASSERT_EQ(::chmod((root / "compartida").c_str(), 0755), 0);
  ASSERT_TRUE(make_private_folder(root / "compartida"));
  EXPECT_EQ(mode_of(root / "compartida"), 0755u);

  ASSERT_TRUE(make_private_folder(root / "compartida/corvela"));
  EXPECT_EQ(mode_of(root / "compartida"), 0755u);
  EXPECT_EQ(mode_of(root / "compartida/corvela"), 0700u);

  // A link to a folder stands for that folder, which keeps its mode too.
  shell::testing::make_symlink(root / "compartida", root / "enlace");
  ASSERT_TRUE(make_private_folder(root / "enlace"));
  EXPECT_EQ(mode_of(root / "compartida"), 0755u);
}

TEST(PrivateFolder, AFileInTheWayIsNamedAndNothingIsMadeBelowIt) {
  TempFolder root;
  shell::testing::put_file(root / "archivo", "x");
  // The file is first the target itself and then a parent of it; both must blame the file, not the
  // longer path.
  for (const char* target : {"archivo", "archivo/corvela"}) {
    auto made = make_private_folder(root / target);
    ASSERT_FALSE(made) << target;
    EXPECT_EQ(made.error().os_errno, ENOTDIR) << target;
    EXPECT_NE(made.error().message.find(root / "archivo"), std::string::npos) << made.error().message;
  }
}

}  // namespace
