/*
 * Keeps the waiting calls under one mutex, where either claim() or close() removes an entry, so
 * only one of them gets to answer it.
 */
#include "shell/runtime/main_thread_calls.h"

namespace shell {

MainThreadCalls::MainThreadCalls(Dispatch dispatch) : dispatch_(std::move(dispatch)) {}

void MainThreadCalls::open() {
  std::lock_guard lock(state_->mutex);
  state_->open = true;
}

void MainThreadCalls::close() {
  std::map<std::uint64_t, std::function<void()>> given_up;
  {
    std::lock_guard lock(state_->mutex);
    state_->open = false;
    given_up.swap(state_->waiting);
  }
  // Runs outside the lock, so no refusal holds up a claim.
  for (auto& [id, refuse] : given_up) refuse();
}

bool MainThreadCalls::State::claim(std::uint64_t id) {
  std::lock_guard lock(mutex);
  return waiting.erase(id) == 1;
}

}  // namespace shell
