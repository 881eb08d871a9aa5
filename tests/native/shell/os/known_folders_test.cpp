/*
 * Checks how the user's folders are found from XDG settings, with fallbacks below the home folder.
 * The functions that take the file text, the variable's value and the home as arguments are tested
 * with plain values. Those that read the process environment run in a fixture that points HOME at
 * a temporary folder, and there the steps build on each other: each change to a variable or file
 * stays in force for the checks after it.
 */
#include "shell/os/known_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/fs_test_support.h"

namespace shell {
namespace {

TEST(UserDirs, ReadsTheDesktopSetting) {
  struct Row {
    const char* name;
    const char* text;
    std::optional<std::string> desktop;
  };
  // A later line replaces an earlier one only when its own value is usable: A then B gives B, but
  // A followed by an unquoted relative value leaves A. An empty optional means the text sets no
  // usable desktop.
  const Row rows[] = {
      {"home relative", "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n", "/home/ana/Escritorio"},
      {"absolute", "XDG_DESKTOP_DIR=\"/datos/escritorio\"", "/datos/escritorio"},
      {"blanks around", "  XDG_DESKTOP_DIR = \"$HOME/Desk\"  \n", "/home/ana/Desk"},
      {"escapes", "XDG_DESKTOP_DIR=\"$HOME/Mi \\\"escritorio\\\"\"\n", "/home/ana/Mi \"escritorio\""},
      {"trailing slash", "XDG_DESKTOP_DIR=\"$HOME/Escritorio/\"\n", "/home/ana/Escritorio"},
      {"home itself", "XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/ana"},
      {"among others",
       "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n"
       "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_MUSIC_DIR=\"$HOME/Música\"\n",
       "/home/ana/Escritorio"},
      {"last one wins", "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n", "/home/ana/B"},
      {"invalid line after a valid one", "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=relative\n", "/home/ana/A"},
      {"commented out", "# XDG_DESKTOP_DIR=\"$HOME/A\"\n", std::nullopt},
      {"relative value", "XDG_DESKTOP_DIR=\"Escritorio\"\n", std::nullopt},
      {"unquoted", "XDG_DESKTOP_DIR=$HOME/Escritorio\n", std::nullopt},
      {"unterminated quote", "XDG_DESKTOP_DIR=\"$HOME/Escritorio\n", std::nullopt},
      {"$HOME as a prefix of a word", "XDG_DESKTOP_DIR=\"$HOMEX/a\"\n", std::nullopt},
      {"longer key", "XDG_DESKTOP_DIRS=\"$HOME/A\"\n", std::nullopt},
      {"other keys only", "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(user_dir_from(row.text, "XDG_DESKTOP_DIR", "/home/ana"), row.desktop) << row.name;
  }
}

TEST(XdgFolder, UsesOnlyAbsoluteValues) {
  EXPECT_EQ(xdg_folder_from("/datos/share", "/home/ana", ".local/share"), "/datos/share");
  EXPECT_EQ(xdg_folder_from("/datos/share/", "/home/ana", ".local/share"), "/datos/share");
  // A relative value is treated like an unset one and is not joined to the home folder.
  EXPECT_EQ(xdg_folder_from("datos/share", "/home/ana", ".local/share"), "/home/ana/.local/share");
  EXPECT_EQ(xdg_folder_from("", "/home/ana", ".local/share"), "/home/ana/.local/share");
  EXPECT_EQ(xdg_folder_from(std::nullopt, "/home/ana", ".config"), "/home/ana/.config");
  // With the root as home the result has one leading slash, not two.
  EXPECT_EQ(xdg_folder_from(std::nullopt, "/", ".config"), "/.config");
}

// The functions that read the environment, against a fake home. The variables are put back
// afterwards, since every test of the binary shares the one environment.
class KnownFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied because setenv may invalidate the pointer from getenv. An unset
      // variable is kept as nullopt, apart from one set to an empty string, so that TearDown can
      // restore either state exactly.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

  testing::TempFolder home;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(KnownFoldersTest, FoldersFollowTheEnvironment) {
  EXPECT_EQ(home_folder().value(), home.path());
  EXPECT_EQ(data_home().value(), home / ".local/share");
  EXPECT_EQ(app_data_folder("com.corvela.tessaro").value(), home / ".local/share/com.corvela.tessaro");
  // No user-dirs.dirs exists yet, so the answer is the plain Desktop folder below home.
  EXPECT_EQ(desktop_folder().value(), home / "Desktop");

  testing::make_folder(home / ".config");
  testing::put_file(home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n");
  // The same call now gives another answer, so the file has to be read again each time and not
  // remembered from the first call.
  EXPECT_EQ(desktop_folder().value(), home / "Escritorio");

  ::setenv("XDG_CONFIG_HOME", (home / "otra").c_str(), 1);  // no user-dirs.dirs there
  // The file written above is still in .config, so this also shows that XDG_CONFIG_HOME replaces
  // that folder instead of being searched before it.
  EXPECT_EQ(desktop_folder().value(), home / "Desktop");

  ::setenv("XDG_DATA_HOME", "/datos", 1);
  EXPECT_EQ(app_data_folder("com.corvela.tessaro").value(), "/datos/com.corvela.tessaro");
  ::setenv("XDG_DATA_HOME", "relativo", 1);
  EXPECT_EQ(data_home().value(), home / ".local/share");

  ::setenv("HOME", "relativo", 1);  // not a home: the password database decides
  auto fallback = home_folder();
  ASSERT_TRUE(fallback) << fallback.error().describe();
  // The real home differs from one computer to another, so only its being absolute can be checked.
  EXPECT_TRUE(fallback->starts_with('/'));
}

TEST_F(KnownFoldersTest, AppDataFolderRefusesIdentifiersThatAreNotOneName) {
  // The identifier must name one folder directly below the data folder: an empty one or "." would
  // mean the data folder itself, ".." its parent, and a slash would lead deeper or elsewhere.
  for (const char* identifier : {"", ".", "..", "a/b", "/abs"}) {
    EXPECT_FALSE(app_data_folder(identifier)) << identifier;
  }
}

}  // namespace
}  // namespace shell
