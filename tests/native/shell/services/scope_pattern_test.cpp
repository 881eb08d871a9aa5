// The glob patterns of the permission scopes.
#include "shell/services/scope_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
      {"/home/a*", "/home/a*/x", true},   {"/home/a*", "/home/abc/x", false}, {"/home/[u]", "/home/[u]/x", true},
      {"/home/[u]", "/home/u/x", false},  {"/home/u?", "/home/u?/x", true},   {"/home/u?", "/home/u1/x", false},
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

}  // namespace
