// What the notes chat keeps between questions, for the whole program: one managed state object.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "src/notes_chat/cancel.h"
#include "src/notes_chat/capability.h"
#include "src/notes_chat/processes.h"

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
