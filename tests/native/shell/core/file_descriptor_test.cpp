/*
 * Checks that writing to a pipe without a reader yields EPIPE as an error value.
 */
#include "shell/core/file_descriptor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

TEST(WriteAll, ToAClosedReaderIsAnErrorNotASignal) {
  // By default SIGPIPE would end the test process before write_all could return.
  auto previous = ::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  shell::UniqueFd write_end(ends[1]);
  auto written = shell::write_all(write_end.get(), "x");
  ::signal(SIGPIPE, previous);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().os_errno, EPIPE);
}

}  // namespace
