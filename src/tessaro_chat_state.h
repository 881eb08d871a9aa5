// What the notes chat keeps between questions, for the whole program: one managed state object.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "src/tessaro_chat_cancel.h"
#include "src/tessaro_chat_capability.h"
#include "src/tessaro_chat_processes.h"

namespace tessaro {

/// How long a tool may run. The program uses the defaults; tests shorten them.
struct ChatLimits {
  std::chrono::milliseconds answer{150000};
  std::chrono::milliseconds check{12000};
};

struct ChatState {
  explicit ChatState(ChatLimits chosen = {}) : limits(chosen) {}
  ChatState(const ChatState&) = delete;
  ChatState& operator=(const ChatState&) = delete;

  const ChatLimits limits;
  CancelledRequests cancelled;
  ChatProcesses processes;
  /// Numbers the run folders; the first folder of a program ends in "-0".
  std::atomic<std::uint64_t> run_counter{0};
  ClaudeCapabilityCache claude_capability;
};

}  // namespace tessaro
