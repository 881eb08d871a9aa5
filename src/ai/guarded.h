// A value behind its own lock that is never used again once a holder failed while holding
// it. std::mutex has no such mark of its own; here a holder that throws leaves it, and every
// later holder is refused instead of working on a value that may be half changed.
#pragma once

#include <mutex>
#include <utility>

namespace tessaro {

template <class T>
class Guarded {
 public:
  template <class... Args>
  explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  /// Runs `use(value)` under the lock and answers true. Answers false without running it when
  /// an earlier holder failed; answers false as well when `use` throws now, which marks the
  /// lock as failed. The exception ends here: callers run on the main thread, on detached
  /// readers and on pool workers, none of which may see it.
  template <class Use>
  bool with(Use&& use) {
    std::lock_guard lock(mutex_);
    if (failed_) return false;
    try {
      std::forward<Use>(use)(value_);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }

 private:
  std::mutex mutex_;
  bool failed_ = false;
  T value_;
};

}  // namespace tessaro
