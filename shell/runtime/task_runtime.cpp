#include "shell/runtime/task_runtime.h"

#include <algorithm>
#include <cstdio>

namespace shell {

ThreadPool::ThreadPool(std::size_t min_threads, std::size_t max_threads)
    : max_threads_(std::max(min_threads, max_threads)) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < min_threads; ++i) threads_.emplace_back([this] { worker_loop(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void ThreadPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    // Grow while every thread is busy: a task may wait on blocking work, so a fixed-size
    // pool could starve itself.
    if (idle_ < jobs_.size() && threads_.size() < max_threads_) {
      threads_.emplace_back([this] { worker_loop(); });
    }
  }
  wake_.notify_one();
}

void ThreadPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (stopping_) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      // A job must never take the process down; the reply path is the job's own business.
      std::fprintf(stderr, "tarea terminada con error: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "tarea terminada con error desconocido\n");
    }
    lock.lock();
  }
}

TaskRuntime::TaskRuntime() : TaskRuntime(16, 64) {}

TaskRuntime::TaskRuntime(std::size_t max_workers, std::size_t max_blocking)
    : blocking_(0, std::max<std::size_t>(1, max_blocking)),
      workers_(std::clamp<std::size_t>(max_workers, 1, 2), std::max<std::size_t>(1, max_workers)) {}

void TaskRuntime::spawn(std::function<void()> task) { workers_.post(std::move(task)); }

}  // namespace shell
