// A started tool process: its id, the program's ends of its pipes, and how it is watched and
// ended. Every tool runs in a process group of its own, so ending it ends whatever it started
// in that group as well.
#pragma once

#include <sys/types.h>

#include <optional>

#include "shell/core/error.h"
#include "shell/core/file_descriptor.h"

namespace shell {

class ChildProcess {
 public:
  /// Takes over a started process whose group id equals its process id.
  ChildProcess(pid_t pid, UniqueFd input, UniqueFd output, UniqueFd errors);
  /// A process that was never waited for is force-ended with its group and reaped, so no
  /// owner can leave a running tool or a zombie behind.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&&) = delete;
  ChildProcess& operator=(ChildProcess&&) = delete;

  pid_t id() const { return pid_; }

  /// The program's ends of the standard streams; each can be taken once (then it is empty).
  UniqueFd take_input() { return std::move(input_); }
  UniqueFd take_output() { return std::move(output_); }
  UniqueFd take_errors() { return std::move(errors_); }
  /// The input pipe while the process still holds it here, else -1.
  int input_fd() const { return input_.get(); }
  void close_input() { input_.reset(); }

  /// Whether the process has ended, without waiting: its exit code once it has (a death by
  /// signal N reads as 128 + N). The process is not reaped here: until `reap` its id, and
  /// with it its group id, cannot be handed to another process, so signalling the group
  /// stays safe for as long as this owner lives.
  Result<std::optional<int>> poll_exit();

  /// SIGKILL to the whole group. A group that is already gone is no failure.
  void kill_group();

  /// Waits until the process has ended and reaps it. Answers its exit code, or none when the
  /// wait failed. After this the group is never signalled again.
  std::optional<int> reap();

  bool reaped() const { return reaped_; }

 private:
  pid_t pid_;
  UniqueFd input_;
  UniqueFd output_;
  UniqueFd errors_;
  bool reaped_ = false;
  std::optional<int> exit_code_;
};

}  // namespace shell
