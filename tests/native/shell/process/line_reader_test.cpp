/*
 * Sends fixed bytes through a pipe and compares the lines that LineReader hands back under
 * different buffer sizes and line caps. The write end is closed before reading starts, so the
 * reader meets the end of input instead of waiting.
 */
#include "shell/process/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell/core/file_descriptor.h"

namespace {

// All of `bytes` is written before anything reads, so it has to fit in the pipe's own buffer.
std::vector<std::string> lines_of(const std::string& bytes, std::size_t buffer, std::size_t max_line) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  {
    shell::UniqueFd write_end(ends[1]);
    EXPECT_TRUE(shell::write_all(write_end.get(), bytes));
  }
  shell::UniqueFd read_end(ends[0]);
  shell::LineReader reader(read_end.get(), buffer, max_line);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line) == shell::LineReader::Next::Line) lines.push_back(line);
  return lines;
}

TEST(ToolLineReader, SplitsAtLineFeedsAcrossBufferRefills) {
  using Lines = std::vector<std::string>;
  // A small buffer makes every line cross refills.
  EXPECT_EQ(lines_of("uno\r\ndos\n\ntres", 3, 100), (Lines{"uno", "dos", "", "tres"}));
  EXPECT_EQ(lines_of("a\rb\n", 3, 100), (Lines{"a\rb"}));  // only a carriage return before the feed goes
  EXPECT_EQ(lines_of("fin\r", 8, 100), (Lines{"fin\r"}));  // the last line has no break to drop
  EXPECT_EQ(lines_of("", 8, 100), Lines{});
}

TEST(ToolLineReader, SkipsAnOverlongLineWholeAndGoesOn) {
  using Lines = std::vector<std::string>;
  std::string long_line(50, 'x');
  // The 50-byte line is over the cap of 20 and leaves no entry behind, not even an empty one.
  EXPECT_EQ(lines_of("antes\n" + long_line + "\ndespués\n", 8, 20), (Lines{"antes", "después"}));
  EXPECT_EQ(lines_of("antes\n" + long_line, 8, 20), (Lines{"antes"}));
  // Exactly 20 bytes is still within the cap.
  EXPECT_EQ(lines_of(std::string(20, 'y') + "\n", 8, 20), (Lines{std::string(20, 'y')}));
}

}  // namespace
