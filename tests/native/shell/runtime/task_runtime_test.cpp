/*
 * Exercises the task runtime: tasks started with spawn hand slow work to run_blocking, which
 * answers either the work's value or an abnormal end. The tests cover work that throws, many tasks
 * waiting at once, a runtime destroyed under a running task, and two commands replying side by
 * side. Promises and futures fix the order of events between the threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

#include "shell/runtime/task_runtime.h"
#include "src/commands/tasks.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace {

using Answer = std::expected<std::string, std::string>;
constexpr const char* kSentence = "No se pudo mandar a la Papelera. No se borró nada.";

TEST(TaskRuntime, BlockingWorkThatThrowsEndsAbnormallyAndThePoolLivesOn) {
  shell::TaskRuntime runtime;
  auto failed = runtime.run_blocking([]() -> int { throw std::runtime_error("boom"); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().what, "boom");
  // An int is no std::exception, so there is no what() to copy, but it must still end as an error
  // and not escape from the pool.
  auto thrown_other = runtime.run_blocking([]() -> int { throw 42; });
  ASSERT_FALSE(thrown_other);
  // The same pool has to take new work after both throws.
  auto next = runtime.run_blocking([] { return 7; });
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, 7);
}

TEST(TaskRuntime, AbnormalEndBecomesTheCommandsSentence) {
  shell::TaskRuntime runtime;
  // The exception's own text is replaced by the sentence meant for the user.
  Answer answer = tessaro::run_blocking_or(runtime, kSentence, []() -> Answer { throw std::bad_alloc(); });
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), kSentence);
  // An error the work itself answers passes unchanged.
  Answer own = tessaro::run_blocking_or(runtime, kSentence, []() -> Answer { return std::unexpected("otra"); });
  EXPECT_EQ(own.error(), "otra");
}

TEST(TaskRuntime, TasksWaitingOnBlockingWorkDoNotStarveEachOther) {
  shell::TaskRuntime runtime;
  constexpr int kTasks = 24;  // more than the starting workers
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<int> done{0};
  for (int i = 0; i < kTasks; ++i) {
    runtime.spawn([&runtime, gate, &done] {
      // Each task blocks here until the gate opens. If waiting tasks used up all the workers for
      // good, the later ones would not finish.
      auto r = runtime.run_blocking([gate] {
        gate.wait();
        return 1;
      });
      if (r) ++done;
    });
  }
  release.set_value();
  // Polls for up to 500 × 10 ms, about five seconds, so a starved task fails the test instead of
  // hanging it.
  for (int spins = 0; spins < 500 && done < kTasks; ++spins) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(done.load(), kTasks);
}

// Calls `action` when the last copy of it goes: a job that is dropped without running.
struct OnDrop {
  explicit OnDrop(std::function<void()> action) : action_(std::move(action)) {}
  ~OnDrop() { action_(); }
  std::function<void()> action_;
};

TEST(TaskRuntime, ATaskStillRunningAtTeardownHasItsBlockingWorkDone) {
  // One worker: the second task waits in the queue, and the teardown drops it, which lets the
  // first task go on to its blocking work while the runtime is being destroyed.
  auto runtime = std::make_unique<shell::TaskRuntime>(1, 1);
  std::promise<void> started, teardown;
  std::shared_future<void> torn_down = teardown.get_future().share();
  std::promise<shell::BlockingResult<int>> seen;
  // The task holds the one worker until the teardown has begun, and only then asks for blocking
  // work.
  runtime->spawn([&runtime = *runtime, &started, torn_down, &seen] {
    started.set_value();
    torn_down.wait();
    try {
      seen.set_value(runtime.run_blocking([] { return 7; }));
    } catch (const std::future_error& refused) {
      // A refusal is passed on as an ordinary error, so the test reports it instead of waiting on
      // a promise that is not fulfilled.
      seen.set_value(std::unexpected(shell::AbnormalEnd{refused.what()}));
    }
  });
  started.get_future().wait();
  auto dropped = std::make_shared<OnDrop>([&teardown] { teardown.set_value(); });
  runtime->spawn([dropped] {});
  // With the test's own copy gone, the queued job holds the last one, so dropping that job runs
  // the action and releases the first task.
  dropped.reset();
  runtime.reset();
  auto result = seen.get_future().get();
  ASSERT_TRUE(result) << result.error().what;
  EXPECT_EQ(*result, 7);
}

TEST(TaskRuntime, TwoTasksOfOneCommandReplyIndependently) {
  testing_support::FakeApp app;
  testing_support::ReplyCapture first, second;
  // Each request carries its own replier, so a reply sent to the wrong command shows up in the
  // counts below.
  for (auto* capture : {&first, &second}) {
    shell::CommandRequest request{"editor_x", shell::Json::object(), "main", &app, capture->replier()};
    tessaro::start_task(std::move(request), [](shell::CommandRequest& r) {
      Answer a = tessaro::run_blocking_or(r.app->runtime(), kSentence, []() -> Answer { return "hecho"; });
      r.reply.send(tessaro::reply_of(a));
    });
  }
  for (auto* capture : {&first, &second}) {
    auto reply = capture->wait();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok);
    EXPECT_EQ(reply->value, "hecho");
    EXPECT_EQ(capture->count(), 1);
  }
}

}  // namespace
