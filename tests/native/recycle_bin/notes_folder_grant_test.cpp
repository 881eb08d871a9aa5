// The notes-folder grant, on real folders with a home of the test's own.
#include "src/recycle_bin/notes_folder_grant.h"

#include <gtest/gtest.h>

#include "shell/os/canonical_path.h"
#include "support/notes_folder.h"

namespace {

using shell::testing::make_symlink;
using shell::testing::put_file;
using testing_support::NotesFolder;

const std::string kOutsideHome(tessaro::kOutsideHome);
const std::string kNotFound(tessaro::kNotesFolderNotFound);

TEST_F(NotesFolder, GrantRefusals) {
  put_file(home / "archivo.md", "no soy carpeta");
  make_symlink(outside.path() + "/afuera", home / "enlace-afuera");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"notas", kNotFound},                                  // relative
      {"~/notas", kNotFound},
      {notes + "/../notas", kNotFound},                      // ".." even where it resolves inside
      {home / "falta", kNotFound},
      {home / "archivo.md", kNotFound},                      // a file
      {outside.path() + "/afuera", kOutsideHome},
      {home / "enlace-afuera", kOutsideHome},                // the canonical form decides
      {"/", kOutsideHome},
  };
  for (const auto& c : cases) {
    auto answer = grant(c.path);
    ASSERT_FALSE(answer) << c.path;
    EXPECT_EQ(answer.error(), c.error) << c.path;
    EXPECT_FALSE(granted.holds(shell::canonical_or_given(c.path))) << c.path;
  }
  EXPECT_FALSE(scopes.app_scope_admits(outside.path() + "/afuera/x.md"));
}

TEST_F(NotesFolder, GrantAddsTheFolderAsSentAndCanonicalWithAllBelowIt) {
  make_symlink(notes, home / "enlace");
  ASSERT_TRUE(grant(home / "enlace"));
  EXPECT_TRUE(scopes.app_scope_admits(notes));
  EXPECT_TRUE(scopes.app_scope_admits(notes + "/sub/b.md"));
  EXPECT_TRUE(scopes.app_scope_admits(home / "enlace/b.md"));
  EXPECT_FALSE(scopes.app_scope_admits(home / "otra/b.md"));
  EXPECT_TRUE(granted.holds(notes));
  EXPECT_FALSE(granted.holds(home / "enlace"));  // only canonical forms are kept

  // The home folder itself may be the notes folder; a second grant is harmless.
  EXPECT_TRUE(grant(home.path()));
  EXPECT_TRUE(grant(home.path() + "/"));
  EXPECT_TRUE(granted.holds(home.path()));
}

TEST_F(NotesFolder, OnlyTheFirstGrantOfAFolderIsFirstWhateverItsSpelling) {
  make_symlink(notes, home / "enlace");
  struct Case {
    std::string path;
    bool first;
  };
  const Case cases[] = {
      {notes, true},        {notes, false},
      {notes + "/", false}, {home / "enlace", false},  // the same folder through a link
      {home.path(), true},
  };
  for (const auto& c : cases) {
    auto answer = grant(c.path);
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->first, c.first) << c.path;
    EXPECT_EQ(answer->canonical_folder, shell::canonical_or_given(c.path)) << c.path;
  }
}

}  // namespace
