/*
 * Watches and ends one process group while holding back the reaping of its leader, because the
 * unreaped process keeps its id from being reused. Polling only peeks at the exit state, killing
 * signals the group, and reaping sets the flag that turns later kills into no-ops. A kill meant
 * for the group must therefore come before the reap.
 */
#include "shell/process/child_process.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>

namespace shell {
namespace {

int exit_code_of(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return info.si_status;
  // For a death by signal si_status holds the signal number, so SIGKILL (9) gives 137.
  return 128 + info.si_status;
}

int exit_code_of_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(pid_t pid, UniqueFd input, UniqueFd output, UniqueFd errors)
    : pid_(pid), input_(std::move(input)), output_(std::move(output)), errors_(std::move(errors)) {}

ChildProcess::~ChildProcess() {
  if (reaped_) return;
  kill_group();
  input_.reset();
  reap();
}

Result<std::optional<int>> ChildProcess::poll_exit() {
  if (reaped_) {
    if (exit_code_) return exit_code_;
    return fail("the process was reaped without an exit code");
  }
  siginfo_t info{};
  int answered;
  do {
    answered = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (answered != 0 && errno == EINTR);
  if (answered != 0) return fail("could not ask whether the process ended", errno);
  // With WNOHANG a process that is still running leaves si_pid at zero.
  if (info.si_pid == 0) return std::optional<int>();
  return std::optional<int>(exit_code_of(info));
}

void ChildProcess::kill_group() {
  if (reaped_) return;
  ::kill(-pid_, SIGKILL);
}

std::optional<int> ChildProcess::reap() {
  if (reaped_) return exit_code_;
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Set even when the wait failed, so the id is not signalled again; poll_exit then reports an
  // error, as no exit code was stored.
  reaped_ = true;
  if (waited == pid_) exit_code_ = exit_code_of_status(status);
  return exit_code_;
}

}  // namespace shell
