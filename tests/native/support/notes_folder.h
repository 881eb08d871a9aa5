// A home folder, a data folder and a folder outside the home, all the test's own, with the
// notes-folder grant and the recycle bin working on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "shell/services/file_scopes.h"
#include "src/recycle_bin/notes_folder_grant.h"
#include "src/recycle_bin/papelera.h"
#include "support/fs_test_support.h"

namespace testing_support {

using shell::testing::file_content;
using shell::testing::make_folder;
using shell::testing::put_file;
using shell::testing::TempFolder;

/// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// Everything below a folder: kind, content and link target per relative path.
inline std::map<std::string, std::string> tree_of(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string relative = std::filesystem::relative(entry.path(), folder).string();
    if (entry.is_symlink()) tree[relative] = "link:" + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_directory()) tree[relative] = "folder";
    else tree[relative] = "file:" + file_content(entry.path().string());
  }
  return tree;
}

/// The three folders, HOME and XDG_DATA_HOME pointing into them, and the grant and the recycle
/// bin called as their commands call them.
class NotesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    make_folder(notes);
    put_file(notes + "/a.md", "nota a");
    make_folder(outside.path() + "/afuera");
    put_file(outside.path() + "/afuera/x.md", "de afuera");
  }
  std::expected<tessaro::NotesFolderGrant, std::string> grant(const std::string& path) {
    return tessaro::allow_notes_folder(path, scopes, granted);
  }
  std::expected<void, std::string> recycle(const std::string& path, const std::string& root,
                                           const std::optional<std::string>& bound = std::nullopt) {
    return tessaro::recycle_entry(path, root, bound, granted);
  }
  std::map<std::string, std::string> everything() {
    return {{"home", ::testing::PrintToString(tree_of(home.path()))},
            {"data", ::testing::PrintToString(tree_of(data.path()))},
            {"outside", ::testing::PrintToString(tree_of(outside.path()))}};
  }
  std::string trash(const std::string& rest) { return data.path() + "/Trash/" + rest; }

  TempFolder home;
  TempFolder data;
  TempFolder outside;
  ScopedVariable home_variable{"HOME", home.path()};
  ScopedVariable data_variable{"XDG_DATA_HOME", data.path()};
  std::string notes = home / "notas";
  shell::FileScopes scopes{home.path()};
  tessaro::GrantedNotesFolders granted;
};

}  // namespace testing_support
