#include "shell/runtime/main_thread_calls.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>

namespace {

// A main loop run by hand: jobs wait in a queue until the test runs them.
class HandLoop {
 public:
  shell::MainThreadCalls::Dispatch dispatch() {
    return [this](std::function<void()> job) {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      queued_.notify_all();
    };
  }

  /// Waits until a job is queued and takes it out, without running it.
  std::function<void()> take() {
    std::unique_lock lock(mutex_);
    queued_.wait(lock, [this] { return !jobs_.empty(); });
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
  }

  std::size_t queued() {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> jobs_;
};

TEST(MainThreadCalls, ACallAnswersWhatItsWorkAnswersOnTheLoop) {
  HandLoop loop;
  shell::MainThreadCalls calls(loop.dispatch());
  calls.open();
  auto answer = std::async(std::launch::async,
                           [&] { return calls.call([] { return std::string("hecho"); }, std::string("no")); });
  loop.take()();
  EXPECT_EQ(answer.get(), "hecho");
}

TEST(MainThreadCalls, ACallWaitingWhenTheLoopEndsIsRefusedAndItsWorkNeverRuns) {
  HandLoop loop;
  shell::MainThreadCalls calls(loop.dispatch());
  calls.open();
  bool ran = false;
  auto answer = std::async(std::launch::async, [&] {
    int local = 5;  // the work refers to the caller's frame, which is gone once it is refused
    return calls.call(
        [&] {
          ran = true;
          return local;
        },
        -1);
  });
  auto job = loop.take();
  calls.close();
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the caller still waits";
  EXPECT_EQ(answer.get(), -1);
  job();  // the loop would never run it; should anything still do so, the work stays undone
  EXPECT_FALSE(ran);
}

TEST(MainThreadCalls, CallsWhileTheLoopIsNotRunningAreRefusedAtOnce) {
  HandLoop loop;
  shell::MainThreadCalls calls(loop.dispatch());
  EXPECT_EQ(calls.call([] { return 1; }, 0), 0) << "before the loop";
  calls.open();
  calls.close();
  EXPECT_EQ(calls.call([] { return 1; }, 0), 0) << "after the loop";
  EXPECT_EQ(loop.queued(), 0u) << "nothing was put on a loop that does not run";
}

}  // namespace
