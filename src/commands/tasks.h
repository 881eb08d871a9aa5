// How task commands run: the request moves into a task on a runtime worker; long work goes
// to the blocking pool, and when that work ends abnormally the command's fixed sentence is
// the reply.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "shell/bridge/command_request.h"
#include "shell/core/app_handle.h"
#include "shell/runtime/task_runtime.h"

namespace tessaro {

/// Starts `body(request)` as a task and returns at once; the caller keeps nothing of it.
template <class Body>
void start_task(shell::CommandRequest request, Body body) {
  shell::TaskRuntime& runtime = request.app->runtime();
  runtime.spawn([request = std::move(request), body = std::move(body)]() mutable { body(request); });
}

/// Inside a task: runs `work` on the blocking pool and waits. `work` answers
/// std::expected<T, std::string>; an abnormal end becomes `sentence`.
template <class Work>
auto run_blocking_or(shell::TaskRuntime& runtime, const std::string& sentence, Work work)
    -> std::invoke_result_t<Work> {
  using Answer = std::invoke_result_t<Work>;
  auto ended = runtime.run_blocking(std::move(work));
  if (!ended) return Answer(std::unexpect, sentence);
  return std::move(*ended);
}

/// Turns a command's answer into its reply: the value as JSON, or the error text unchanged.
template <class T>
shell::CommandReply reply_of(const std::expected<T, std::string>& answer) {
  if (!answer) return shell::CommandReply::error(answer.error());
  if constexpr (std::is_void_v<T>) return shell::CommandReply::success(nullptr);
  else return shell::CommandReply::success(shell::Json(*answer));
}

}  // namespace tessaro
