// Calls that other threads hand to the main loop and wait for. The loop ends before the program
// joins its workers, and work handed to it after that never runs: a worker waiting for such work
// would wait for ever, and the join with it. So once the loop has ended every waiting call is
// answered with its refusal, and later calls are refused at once.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace shell {

class MainThreadCalls {
 public:
  /// Puts a job on the main loop, from any thread.
  using Dispatch = std::function<void(std::function<void()>)>;

  explicit MainThreadCalls(Dispatch dispatch);
  MainThreadCalls(const MainThreadCalls&) = delete;
  MainThreadCalls& operator=(const MainThreadCalls&) = delete;

  /// The loop runs: calls are handed to it from now on.
  void open();
  /// The loop has ended (on the main thread, once it has returned): each waiting call answers
  /// its refusal and its work will not run; later calls are refused.
  void close();

  /// From a thread other than the main one: runs `work` on the main loop and answers what it
  /// answers, or `refused` when the loop is not running or ends before the work ran. `work`
  /// may refer to the caller's locals: it never runs once the caller has returned.
  template <class F, class R = std::invoke_result_t<F&>>
  R call(F work, R refused) {
    auto answer = std::make_shared<std::promise<R>>();
    auto answered = answer->get_future();
    std::uint64_t id = 0;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->open) return refused;
      id = state_->next_id++;
      state_->waiting.emplace(id, [answer, refused] { answer->set_value(refused); });
    }
    // The job holds the state, not this object: it may outlive the calls it belongs to.
    dispatch_([state = state_, id, answer, work = std::move(work)]() mutable {
      if (!state->claim(id)) return;  // given up: the caller has its refusal and may be gone
      answer->set_value(work());
    });
    return answered.get();
  }

 private:
  struct State {
    /// Takes the call out of the waiting ones; false when it was given up.
    bool claim(std::uint64_t id);

    std::mutex mutex;
    bool open = false;
    std::uint64_t next_id = 0;
    std::map<std::uint64_t, std::function<void()>> waiting;  // id -> answers the refusal
  };

  Dispatch dispatch_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace shell
