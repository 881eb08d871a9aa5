// Scope patterns and the file scopes built on them.
#include <gtest/gtest.h>

#include <string>

#include "shell/services/file_scopes.h"
#include "shell/services/scope_pattern.h"

namespace {

using shell::FileScopes;
using shell::path_pattern_matches;

struct PathCase {
  const char* pattern;  // "$HOME" stands for /home/u
  const char* path;
  bool admitted;
};

TEST(PathPattern, Table) {
  const PathCase cases[] = {
      // The home folder itself, and below it.
      {"$HOME", "/home/u", true},
      {"$HOME", "/home/u/notas", false},
      {"$HOME/**", "/home/u", true},  // "**" includes no component at all
      {"$HOME/**", "/home/u/notas/dia.md", true},
      {"$HOME/**", "/home/u/.config/x", true},
      // Outside the home folder.
      {"$HOME/**", "/home", false},
      {"$HOME/**", "/etc/passwd", false},
      {"$HOME/**", "/", false},
      // A sibling whose name extends the home folder's is not below it.
      {"$HOME/**", "/home/u2", false},
      {"$HOME/**", "/home/u2/notas.md", false},
      {"$HOME", "/home/u2", false},
      // Case is kept (Linux file names have case).
      {"$HOME/**", "/home/U/notas.md", false},
      // Attachment folders end in "_files", at any depth below home.
      {"$HOME/**/*_files/**", "/home/u/notas/dia_files/foto.png", true},
      {"$HOME/**/*_files/**", "/home/u/dia_files/foto.png", true},
      {"$HOME/**/*_files/**", "/home/u/a/b/c/dia_files/d/e/foto.png", true},
      {"$HOME/**/*_files/**", "/home/u/_files/foto.png", true},
      {"$HOME/**/*_files/**", "/home/u/notas/dia_files", true},
      // A file directly in the notes folder, or in a folder that only contains "_files".
      {"$HOME/**/*_files/**", "/home/u/notas/dia.md", false},
      {"$HOME/**/*_files/**", "/home/u/notas/dia_files.md", false},
      {"$HOME/**/*_files/**", "/home/u/notas/dia_filesx/foto.png", false},
      {"$HOME/**/*_files/**", "/tmp/dia_files/foto.png", false},
      {"$HOME/**/*_files/**", "/home/dia_files/foto.png", false},
      // "*" and "?" stay inside one component.
      {"/a/*", "/a/b", true},
      {"/a/*", "/a/b/c", false},
      {"/a/?.md", "/a/x.md", true},
      {"/a/?.md", "/a/xy.md", false},
      {"/a/?.md", "/a/ñ.md", true},  // one character, two bytes
      {"/a/*b*c", "/a/xxbyybzzc", true},
      // Escapes make metacharacters literal; "[" and "{" are literal anyway.
      {"/a/\\*", "/a/*", true},
      {"/a/\\*", "/a/b", false},
      {"/a/[x]", "/a/[x]", true},
      {"/a/[x]", "/a/x", false},
      {"/a/b\\", "/a/b\\", false},  // lone trailing "\": a broken pattern admits nothing
      // Backslash is no separator on Linux.
      {"/a/*", "/a/b\\c", true},
      // Nothing matches the empty pattern or path.
      {"", "/", false},
      {"/**", "", false},
      {"/**", "/", true},
  };
  for (const PathCase& c : cases) {
    std::string pattern = shell::expand_home(c.pattern, "/home/u");
    EXPECT_EQ(path_pattern_matches(pattern, c.path), c.admitted) << c.pattern << " vs " << c.path;
  }
}

TEST(PathPattern, EscapeAndExpandHome) {
  EXPECT_EQ(shell::escape_pattern("/n/a*b?[c]{d}\\e"), "/n/a\\*b\\?\\[c\\]\\{d\\}\\\\e");
  EXPECT_EQ(shell::expand_home("$HOME/**", "/home/u"), "/home/u/**");
  EXPECT_EQ(shell::expand_home("$HOME", "/home/u"), "/home/u");
  EXPECT_EQ(shell::expand_home("$HOMEX/**", "/home/u"), "$HOMEX/**");
  EXPECT_EQ(shell::expand_home("/srv/$HOME", "/home/u"), "/srv/$HOME");
  EXPECT_EQ(shell::expand_home("$HOME/**", "/"), "/**");

  // A home folder with metacharacters grants itself, not the folders its name would match.
  struct Case {
    const char* home;
    const char* path;
    bool admitted;
  } cases[] = {
      {"/home/a*", "/home/a*/x", true},
      {"/home/a*", "/home/abc/x", false},
      {"/home/[u]", "/home/[u]/x", true},
      {"/home/[u]", "/home/u/x", false},
      {"/home/u?", "/home/u?/x", true},
      {"/home/u?", "/home/u1/x", false},
      {"/home/u\\", "/home/u\\/x", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_pattern_matches(shell::expand_home("$HOME/**", c.home), c.path), c.admitted)
        << c.home << " vs " << c.path;
  }
}

TEST(UrlPattern, Table) {
  struct Case {
    const char* pattern;
    const char* url;
    bool admitted;
  } cases[] = {
      {"https://*", "https://ejemplo.test/a?b#c", true},
      {"https://*", "HTTPS://ejemplo.test", true},
      {"http://*", "http://ejemplo.test:8080/", true},
      {"https://*", "http://ejemplo.test", false},
      {"http://*", "https://ejemplo.test", false},
      {"https://*", "mailto:alguien@ejemplo.test", false},
      {"https://*", "file:///etc/passwd", false},
      {"http://*", "javascript:alert(1)", false},
      {"https://*", "https:ejemplo.test", false},
      {"https://*", "httpsx://ejemplo.test", false},
      {"https://*", "", false},
      {"https://ejemplo.test/*", "https://ejemplo.test/a/b", true},
      {"https://ejemplo.test/*", "https://otro.test/a", false},
      {"not a pattern", "https://ejemplo.test", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::url_pattern_matches(c.pattern, c.url), c.admitted) << c.pattern << " vs " << c.url;
  }
}

TEST(FileScopes, AppScopeStartsEmptyAndGrows) {
  FileScopes scopes("/home/u");
  const config::CommandGrant no_own_scope;
  EXPECT_FALSE(scopes.admits(no_own_scope, "/home/u/notas/a.md"));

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
    EXPECT_EQ(scopes.admits(no_own_scope, c.path), c.admitted) << c.path;
    EXPECT_EQ(scopes.app_scope_admits(c.path), c.admitted) << c.path;
  }

  scopes.allow_file("/tmp/elegido.md");
  EXPECT_TRUE(scopes.app_scope_admits("/tmp/elegido.md"));
  EXPECT_FALSE(scopes.app_scope_admits("/tmp/elegido.md/x"));
  EXPECT_FALSE(scopes.app_scope_admits("/tmp/otro.md"));
}

TEST(FileScopes, GrantedFolderNamesAreLiteral) {
  FileScopes scopes("/home/u");
  scopes.allow_tree("/home/u/notas*");
  scopes.allow_tree("/home/u/[borrador]");
  EXPECT_TRUE(scopes.app_scope_admits("/home/u/notas*/a.md"));
  EXPECT_FALSE(scopes.app_scope_admits("/home/u/notas-privadas/a.md"));
  EXPECT_TRUE(scopes.app_scope_admits("/home/u/[borrador]/a.md"));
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
  const config::CommandGrant attachments{{"$HOME/**/*_files/**"}};

  FileScopes scopes("/home/u");
  EXPECT_EQ(scopes.home(), "/home/u");
  EXPECT_TRUE(scopes.admits(home, "/home/u"));
  EXPECT_TRUE(scopes.admits(home, "/home/u/a/b.md"));
  EXPECT_FALSE(scopes.admits(home, "/home/u2/b.md"));
  EXPECT_FALSE(scopes.admits(home, "/etc/passwd"));

  // The application-wide scope counts for the file service but not for open-path.
  scopes.allow_tree("/srv/notas");
  EXPECT_TRUE(scopes.admits(home, "/srv/notas/a.md"));
  EXPECT_TRUE(scopes.admits(attachments, "/srv/notas/a.md"));
  EXPECT_FALSE(scopes.own_scope_admits(attachments, "/srv/notas/a.md"));
  EXPECT_FALSE(scopes.own_scope_admits(attachments, "/srv/notas/a_files/foto.png"));
  EXPECT_TRUE(scopes.own_scope_admits(attachments, "/home/u/n/a_files/foto.png"));

  // Without a usable home folder the "$HOME" patterns admit nothing (not "/**").
  for (const char* bad_home : {"", "home/u", "/home/u/"}) {
    FileScopes homeless(bad_home);
    EXPECT_FALSE(homeless.admits(home, "/etc/passwd")) << bad_home;
    EXPECT_FALSE(homeless.admits(home, "/home/u/a.md")) << bad_home;
  }
}

}  // namespace
