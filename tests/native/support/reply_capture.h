// Collects the one reply of a command and lets a test wait for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "shell/bridge/command_request.h"

namespace testing_support {

class ReplyCapture {
 public:
  shell::Replier replier() {
    return shell::Replier([this](shell::CommandReply reply) {
      std::lock_guard lock(mutex_);
      reply_ = std::move(reply);
      ++count_;
      ready_.notify_all();
    });
  }

  /// The reply, waiting up to five seconds for a task to send it.
  std::optional<shell::CommandReply> wait() {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, std::chrono::seconds(5), [this] { return reply_.has_value(); });
    return reply_;
  }

  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<shell::CommandReply> reply_;
  int count_ = 0;
};

}  // namespace testing_support
