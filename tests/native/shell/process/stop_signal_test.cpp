#include "shell/process/stop_signal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <string>
#include <vector>

#include "shell/core/file_descriptor.h"
#include "shell/process/line_reader.h"
#include "shell/process/stream_io.h"

namespace {

struct Pipe {
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
  }
  shell::UniqueFd read_end;
  shell::UniqueFd write_end;
};

// The readers and the writer below wait on pipes whose other end stays open and idle, as one
// held by something that left a tool's group: only the stop can end them, and joining the
// thread (the jthread's destruction) must not hang.
TEST(StopSignal, EndsAReadOnAPipeThatStaysOpen) {
  Pipe pipe;
  std::promise<shell::CappedRead> read;
  auto done = read.get_future();
  {
    std::jthread reader = shell::start_stoppable([&](const shell::StopSignal& stop) {
      read.set_value(shell::read_capped(pipe.read_end.get(), 1 << 20, &stop));
    });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  }
  shell::CappedRead got = done.get();
  EXPECT_EQ(got.bytes, "");
  EXPECT_TRUE(got.failed);
}

TEST(StopSignal, EndsALineReaderOnAPipeThatStaysOpen) {
  Pipe pipe;
  ASSERT_TRUE(shell::write_all(pipe.write_end.get(), "uno\n"));
  std::promise<void> first_line;
  std::vector<std::string> lines;
  shell::LineReader::Next last = shell::LineReader::Next::Line;
  {
    std::jthread reader = shell::start_stoppable([&](const shell::StopSignal& stop) {
      shell::LineReader lines_of(pipe.read_end.get(), 64, 64, &stop);
      std::string line;
      while ((last = lines_of.next(line)) == shell::LineReader::Next::Line) {
        lines.push_back(line);
        if (lines.size() == 1) first_line.set_value();
      }
    });
    first_line.get_future().wait();  // stopped only once the line that came is read
  }
  EXPECT_EQ(lines, std::vector<std::string>{"uno"});  // what came before the stop is kept
  EXPECT_EQ(last, shell::LineReader::Next::Failed);
}

TEST(StopSignal, EndsAWriteToAPipeNobodyReads) {
  Pipe pipe;
  // Far more than a pipe holds (64 KiB by default), so the writer has to wait for the reader.
  const std::string bytes(1 << 20, 'x');
  std::promise<bool> wrote;
  auto done = wrote.get_future();
  {
    std::jthread writer = shell::start_stoppable([&](const shell::StopSignal& stop) {
      wrote.set_value(shell::write_until_stopped(pipe.write_end.get(), bytes, stop));
    });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  }
  EXPECT_FALSE(done.get());
}

TEST(StopSignal, WithoutAStopReadsAndWritesGoToTheEnd) {
  Pipe pipe;
  const std::string bytes(300'000, 'y');
  std::promise<shell::CappedRead> read;
  auto done = read.get_future();
  std::jthread reader = shell::start_stoppable(
      [&](const shell::StopSignal& stop) { read.set_value(shell::read_capped(pipe.read_end.get(), 1 << 20, &stop)); });
  shell::StopSignal never;
  EXPECT_TRUE(shell::write_until_stopped(pipe.write_end.get(), bytes, never));
  pipe.write_end.reset();
  shell::CappedRead got = done.get();
  EXPECT_EQ(got.bytes.size(), bytes.size());
  EXPECT_FALSE(got.failed);
  // A reader that has gone is EPIPE, as the program ignores SIGPIPE.
  auto previous = ::signal(SIGPIPE, SIG_IGN);
  Pipe closed;
  closed.read_end.reset();
  EXPECT_FALSE(shell::write_until_stopped(closed.write_end.get(), "x", never));
  ::signal(SIGPIPE, previous);
}

TEST(StopSignal, ARaisedSignalEndsEveryLaterWait) {
  Pipe pipe;
  shell::StopSignal stop;
  stop.raise();
  EXPECT_FALSE(stop.wait(pipe.read_end.get(), POLLIN));
  EXPECT_FALSE(stop.wait(pipe.read_end.get(), POLLIN));
  // A raised signal wins over a pipe that is ready.
  EXPECT_FALSE(stop.wait(pipe.write_end.get(), POLLOUT));
}

}  // namespace
