// The file scopes built on the scope patterns.
#include "shell/services/file_scopes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using shell::FileScopes;

TEST(FileScopes, AppScopeStartsEmptyAndGrows) {
  FileScopes scopes("/home/u");
  // A grant without patterns, so whatever is admitted comes from the application-wide scope alone.
  const config::CommandGrant no_own_scope;
  EXPECT_FALSE(scopes.admits(no_own_scope, "/home/u/notas/a.md"));

  // Covers the folder itself and everything below it, but not a sibling such as notas2 that merely
  // starts with the same text.
  scopes.allow_tree("/home/u/notas");
  struct Case {
    const char* path;
    bool admitted;
  } cases[] = {
      {"/home/u/notas", true},
      {"/home/u/notas/a.md", true},
      {"/home/u/notas/sub/b.md", true},
      {"/home/u/notas2/a.md", false},
      {"/home/u/otra.md", false},
      // A non-canonical path is admitted by nothing, whatever its text would match.
      {"/home/u/notas/../secreto", false},
      {"/home/u/notas/./a.md", false},
      {"/home/u/notas//a.md", false},
      {"/home/u/notas/", false},
      {"notas/a.md", false},
  };
  for (const Case& c : cases) {
    // With an empty grant both questions must agree, since admits then has just the
    // application-wide scope to go by.
    EXPECT_EQ(scopes.admits(no_own_scope, c.path), c.admitted) << c.path;
    EXPECT_EQ(scopes.app_scope_admits(c.path), c.admitted) << c.path;
  }

  scopes.allow_file("/tmp/elegido.md");
  EXPECT_TRUE(scopes.app_scope_admits("/tmp/elegido.md"));
  // A file grant covers that one path and is no prefix for anything below it.
  EXPECT_FALSE(scopes.app_scope_admits("/tmp/elegido.md/x"));
  EXPECT_FALSE(scopes.app_scope_admits("/tmp/otro.md"));
}

TEST(FileScopes, GrantedFolderNamesAreLiteral) {
  FileScopes scopes("/home/u");
  // The star and the brackets below have a meaning in patterns, so allow_tree has to take them as
  // plain characters.
  scopes.allow_tree("/home/u/notas*");
  scopes.allow_tree("/home/u/[borrador]");
  EXPECT_TRUE(scopes.app_scope_admits("/home/u/notas*/a.md"));
  // As a wildcard, "notas*" would have matched this folder too.
  EXPECT_FALSE(scopes.app_scope_admits("/home/u/notas-privadas/a.md"));
  EXPECT_TRUE(scopes.app_scope_admits("/home/u/[borrador]/a.md"));
  // As a character class, "[borrador]" would match the single letter b.
  EXPECT_FALSE(scopes.app_scope_admits("/home/u/b/a.md"));
}

TEST(FileScopes, MalformedGrantsAddNothing) {
  FileScopes scopes("/home/u");
  // An empty or relative folder must not turn into "/**" or a pattern relative to nothing.
  for (const char* folder : {"", "notas", "/home/u/../..", "/home/u/"}) scopes.allow_tree(folder);
  EXPECT_FALSE(scopes.app_scope_admits("/"));
  EXPECT_FALSE(scopes.app_scope_admits("/etc/passwd"));
  EXPECT_FALSE(scopes.app_scope_admits("/home/u/a.md"));
}

TEST(FileScopes, OwnScopeUsesTheHomeFolder) {
  const config::CommandGrant home{{"$HOME", "$HOME/**"}};
  // Matches whatever lies inside a folder whose name ends in "_files", at some depth below the
  // home folder.
  const config::CommandGrant attachments{{"$HOME/**/*_files/**"}};

  FileScopes scopes("/home/u");
  EXPECT_EQ(scopes.home(), "/home/u");
  EXPECT_TRUE(scopes.admits(home, "/home/u"));
  EXPECT_TRUE(scopes.admits(home, "/home/u/a/b.md"));
  // The home folder must match as a whole component: /home/u2 only shares its first letters.
  EXPECT_FALSE(scopes.admits(home, "/home/u2/b.md"));
  EXPECT_FALSE(scopes.admits(home, "/etc/passwd"));

  // The application-wide scope counts for the file service but not for open-path.
  scopes.allow_tree("/srv/notas");
  // admits joins the grant's own patterns with the application-wide scope, so a folder allowed at
  // run time counts for each grant.
  EXPECT_TRUE(scopes.admits(home, "/srv/notas/a.md"));
  EXPECT_TRUE(scopes.admits(attachments, "/srv/notas/a.md"));
  // own_scope_admits looks at the grant's patterns alone, so the tree allowed above does not help
  // here.
  EXPECT_FALSE(scopes.own_scope_admits(attachments, "/srv/notas/a.md"));
  // The "_files" folder fits the pattern, but the path is not below the home folder.
  EXPECT_FALSE(scopes.own_scope_admits(attachments, "/srv/notas/a_files/foto.png"));
  // Here "n" is taken by "**" and "a_files" by "*_files".
  EXPECT_TRUE(scopes.own_scope_admits(attachments, "/home/u/n/a_files/foto.png"));

  // Without a usable home folder the "$HOME" patterns admit nothing (not "/**").
  for (const char* bad_home : {"", "home/u", "/home/u/"}) {
    FileScopes homeless(bad_home);
    EXPECT_FALSE(homeless.admits(home, "/etc/passwd")) << bad_home;
    EXPECT_FALSE(homeless.admits(home, "/home/u/a.md")) << bad_home;
  }
}

}  // namespace

// Where several patterns match, the longest root wins: "/home/u/notas [1]/a.md" fits both the home
// folder and the allowed tree, and the answer is the tree. A single-file grant is its own root,
// and a path that nothing admits has none.
TEST(FileScopes, TheAdmittingRootIsTheDeepestFolderOfAMatchingPattern) {
  FileScopes scopes("/home/u");
  const config::CommandGrant home_scope{{"$HOME", "$HOME/**"}};
  const config::CommandGrant no_own_scope;
  scopes.allow_tree("/home/u/notas [1]");
  scopes.allow_file("/otra/parte/elegido.md");
  struct Case {
    const config::CommandGrant* grant;
    const char* path;
    std::optional<std::string> root;
  } cases[] = {
      {&home_scope, "/home/u", "/home/u"},
      {&home_scope, "/home/u/a/b.md", "/home/u"},
      {&home_scope, "/home/u/notas [1]/a.md", "/home/u/notas [1]"},
      {&no_own_scope, "/home/u/notas [1]", "/home/u/notas [1]"},
      {&no_own_scope, "/home/u/a/b.md", std::nullopt},
      {&no_own_scope, "/otra/parte/elegido.md", "/otra/parte/elegido.md"},
      {&no_own_scope, "/otra/parte/otro.md", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(scopes.admitting_root(*c.grant, c.path), c.root) << c.path;
}

// Protection covers each folder root and the folders above it, up to "/". What lies inside a root
// stays unprotected unless it leads to another root: "clases" is protected because "clases/notas"
// is a root, while "clases/otra" is not.
TEST(FileScopes, RootsOfFolderScopesAndTheirAncestorsAreProtected) {
  FileScopes scopes("/home/u");
  const config::CommandGrant home_scope{{"$HOME", "$HOME/**"}};
  const config::CommandGrant no_own_scope;
  scopes.allow_tree("/home/u/clases/notas");
  scopes.allow_file("/home/u/elegido.md");
  struct Case {
    const config::CommandGrant* grant;
    const char* path;
    bool is_protected;
  } cases[] = {
      {&home_scope, "/", true},
      {&home_scope, "/home", true},
      {&home_scope, "/home/u", true},
      {&home_scope, "/home/u/clases", true},
      {&home_scope, "/home/u/clases/notas", true},
      {&home_scope, "/home/u/clases/notas/a.md", false},
      {&home_scope, "/home/u/clases/notas/sub", false},
      {&home_scope, "/home/u/clases/otra", false},
      {&home_scope, "/home/u/clases/notas2", false},
      {&home_scope, "/home/u/elegido.md", false},  // a single file is no folder scope
      {&no_own_scope, "/home/u", true},  // the home folder is always a root
      {&no_own_scope, "/home/u/clases/notas", true},
      {&no_own_scope, "/home/u/clases/notas/a.md", false},
  };
  // The grant matters here as well as the path, since its own patterns add roots to those of the
  // application-wide scope.
  for (const Case& c : cases) EXPECT_EQ(scopes.is_protected(*c.grant, c.path), c.is_protected) << c.path;
}
