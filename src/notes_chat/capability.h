// Whether the installed claude tool can be locked down, remembered once it could.
#pragma once

#include <mutex>
#include <optional>

namespace tessaro {

struct ClaudeCapability {
  bool supported = false;
  bool safe_mode = false;
};

/// A set-once cell: several checks may run before it is filled; the first store wins.
class ClaudeCapabilityCache {
 public:
  std::optional<ClaudeCapability> get() {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store_first(ClaudeCapability capability) {
    std::lock_guard lock(mutex_);
    if (!value_) value_ = capability;
  }

 private:
  std::mutex mutex_;
  std::optional<ClaudeCapability> value_;
};

}  // namespace tessaro
