// The asynchronous runtime of the commands: a few worker threads for tasks, and a pool of
// blocking threads that tasks hand their long work to.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace shell {

/// How a piece of blocking work ended when it gave no result: it threw.
struct AbnormalEnd {
  std::string what;
};

template <class T>
using BlockingResult = std::expected<T, AbnormalEnd>;

/// A fixed set of threads taking jobs from one queue. Joined on destruction after the queue
/// drains of jobs already started; jobs not yet started are dropped.
class ThreadPool {
 public:
  ThreadPool(std::size_t min_threads, std::size_t max_threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> job);

 private:
  void worker_loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t max_threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

class TaskRuntime {
 public:
  /// Two to sixteen task workers, up to 64 blocking threads.
  TaskRuntime();
  /// At most `max_workers` task workers and `max_blocking` blocking threads (each at least one).
  TaskRuntime(std::size_t max_workers, std::size_t max_blocking);
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  /// Starts a task on a worker thread; the caller keeps nothing of it.
  void spawn(std::function<void()> task);

  /// Runs `work` on the blocking pool and hands back a future of its result. An exception
  /// thrown by the work becomes an AbnormalEnd instead of escaping the pool thread.
  template <class F>
  auto spawn_blocking(F work) -> std::future<BlockingResult<std::invoke_result_t<F>>> {
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<BlockingResult<R>>>();
    auto future = promise->get_future();
    blocking_.post([promise, work = std::move(work)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          work();
          promise->set_value(BlockingResult<R>{});
        } else {
          promise->set_value(BlockingResult<R>(work()));
        }
      } catch (const std::exception& e) {
        promise->set_value(std::unexpected(AbnormalEnd{e.what()}));
      } catch (...) {
        promise->set_value(std::unexpected(AbnormalEnd{"unknown exception"}));
      }
    });
    return future;
  }

  /// Runs `work` on the blocking pool and waits for it (for use inside a task).
  template <class F>
  auto run_blocking(F work) -> BlockingResult<std::invoke_result_t<F>> {
    return spawn_blocking(std::move(work)).get();
  }

 private:
  // Destroyed in reverse order: the tasks still running are joined first, while the blocking
  // pool they hand their work to still takes it; only then is the blocking pool joined.
  ThreadPool blocking_;
  ThreadPool workers_;
};

}  // namespace shell
