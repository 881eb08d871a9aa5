// Failures of the system as values: the errno kept, the text the system's own in English.
#include "shell/core/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(OsError, KeepsTheErrnoAndTheSystemsText) {
  struct Case {
    std::unexpected<shell::Error> error;
    const char* message;
    int os_errno;
    const char* described;
  };
  const Case cases[] = {
      {shell::os_error(ENOENT), "No such file or directory", ENOENT, "No such file or directory (os error 2)"},
      {shell::os_error("rename /n/a.md", EXDEV), "rename /n/a.md: Invalid cross-device link", EXDEV,
       "rename /n/a.md: Invalid cross-device link (os error 18)"},
      // A number the C library has no text for still gives a message, never a null text.
      {shell::os_error(4242), "Unknown error 4242", 4242, "Unknown error 4242 (os error 4242)"},
      {shell::os_error("write", 4242), "write: Unknown error 4242", 4242, "write: Unknown error 4242 (os error 4242)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.error().message, c.message);
    EXPECT_EQ(c.error.error().os_errno, c.os_errno);
    EXPECT_EQ(c.error.error().describe(), c.described);
  }
}

}  // namespace
