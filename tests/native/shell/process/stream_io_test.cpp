/*
 * Reads 5000 bytes back from a closed pipe under a cap of 4096, so the first read gives 4096 and
 * the second the other 904, and checks that a bad descriptor counts as a failure.
 */
#include "shell/process/stream_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "shell/core/file_descriptor.h"

namespace {

TEST(StreamIo, ReadStopsAtTheCapAndKeepsWhatWasRead) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  shell::UniqueFd read_end(ends[0]);
  {
    shell::UniqueFd write_end(ends[1]);
    ASSERT_TRUE(shell::write_all(write_end.get(), std::string(5000, 'x')));
  }
  auto read = shell::read_capped(read_end.get(), 4096);
  EXPECT_EQ(read.bytes.size(), 4096u);
  EXPECT_FALSE(read.failed);
  EXPECT_EQ(shell::read_capped(read_end.get(), 4096).bytes.size(), 904u);
  EXPECT_TRUE(shell::read_capped(-1, 10).failed);
}

}  // namespace
