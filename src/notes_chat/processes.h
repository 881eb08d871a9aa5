// The chat tools that are running, so that the program's exit ends them and whatever they
// started.
#pragma once

#include <sys/types.h>

#include <vector>

#include "src/ai/guarded.h"

namespace tessaro {

/// Process ids (each also its tool's process group) in the order the tools started.
class ChatProcesses final : public Guarded<std::vector<pid_t>> {};

/// Appends the id; nothing when the lock was left by a failed holder.
void record_chat_process(ChatProcesses& processes, pid_t id);

/// Removes every entry equal to the id; nothing when the lock was left by a failed holder.
void unrecord_chat_process(ChatProcesses& processes, pid_t id);

/// At exit: takes every recorded id out and, holding the lock throughout, sends SIGKILL to
/// each tool's process group and waits until the tool has ended. The tool is not reaped here:
/// its run still owns it. Nothing when the lock was left by a failed holder.
void kill_chat_processes(ChatProcesses& processes);

}  // namespace tessaro
