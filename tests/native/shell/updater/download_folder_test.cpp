// The private folder a download goes to.
#include "shell/updater/download_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/fs_test_support.h"

namespace {

using namespace shell::updater;
using shell::testing::mode_of;
using shell::testing::names_in;
using shell::testing::put_file;
using shell::testing::TempFolder;

TEST(UpdaterDownloadFolder, IsPrivateFreshAndRemovedWithItsContent) {
  TempFolder root;
  // Neither cache nor the folder below it exists yet, so create() has to make both levels.
  std::string parent = root / "cache/com.zelmora.corvelaEditor";
  std::string first_path;
  {
    auto first = DownloadFolder::create(parent);
    ASSERT_TRUE(first) << first.error().describe();
    auto second = DownloadFolder::create(parent);
    ASSERT_TRUE(second);
    // The path is copied out because the folder object is gone when it is checked after the block.
    first_path = (*first)->path();
    EXPECT_NE(first_path, (*second)->path());
    EXPECT_EQ(mode_of(first_path), 0700u);
    EXPECT_EQ(mode_of(root / "cache"), 0700u) << "missing levels are made private too";
    EXPECT_EQ(mode_of(parent), 0700u);
    // A file inside makes the removal deal with a folder that is not empty.
    put_file((*first)->file(), "downloaded");
  }
  EXPECT_FALSE(std::filesystem::exists(first_path));
  // Both download folders are gone, while the parent itself stays for later downloads.
  EXPECT_TRUE(names_in(parent).empty());
}

}  // namespace
