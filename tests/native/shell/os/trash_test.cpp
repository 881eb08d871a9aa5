// The freedesktop.org trash: what its info files say.
#include "shell/os/trash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

TEST(TrashInfo, PathIsEscapedAndTheDateIsLocalTime) {
  struct Case {
    const char* path;
    const char* escaped;
  };
  // Escaping works on UTF-8 bytes, so "ñ" becomes two escapes, %C3%B1, while slashes stay as
  // separators.
  const Case cases[] = {
      {"/home/ana/notas/a.md", "/home/ana/notas/a.md"},
      {"/home/ana/mi nota.md", "/home/ana/mi%20nota.md"},
      {"/n/año.md", "/n/a%C3%B1o.md"},
      {"/n/50%#?&=+;:@$,.md", "/n/50%25%23%3F%26%3D%2B%3B%3A%40%24%2C.md"},
      {"/n/-_.!~*'().md", "/n/-_.!~*'().md"},
      {"/n/a\\b\n.md", "/n/a%5Cb%0A.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::escape_trash_path(c.path), c.escaped) << c.path;

  const char* old = std::getenv("TZ");
  // A copy is needed because the setenv below may invalidate the pointer that getenv returned.
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TZ", "<-03>3", 1);  // three hours behind UTC
  ::tzset();
  // Time zero is midnight UTC on 1 January 1970, which three hours behind is 21:00 on the day
  // before.
  EXPECT_EQ(shell::trash_info_text("/n/a b.md", 0),
            "[Trash Info]\nPath=/n/a%20b.md\nDeletionDate=1969-12-31T21:00:00\n");
  if (saved) ::setenv("TZ", saved->c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
