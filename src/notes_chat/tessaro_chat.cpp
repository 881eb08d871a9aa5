/*
 * Connects three page commands to the notes chat. Each handler first reads its arguments and
 * replies at once with the error when one cannot be read. The question and the readiness check
 * then move the request into a task, look up the shared ChatState there and pass the slow work to
 * run_blocking_or, whose result becomes the reply. The cancel starts no task: it marks the request
 * id in the `cancelled` member of that same ChatState.
 */
#include "src/notes_chat/tessaro_chat.h"

#include "shell/core/app_handle.h"
#include "shell/core/state_registry.h"
#include "src/commands/arguments.h"
#include "src/commands/tasks.h"
#include "src/notes_chat/answer.h"
#include "src/notes_chat/cancel.h"
#include "src/notes_chat/command.h"
#include "src/notes_chat/ready.h"
#include "src/notes_chat/records.h"
#include "src/notes_chat/state.h"

namespace tessaro {
namespace {

using shell::CommandReply;
using shell::CommandRequest;

// Owns all its values, so the task can carry them on after the request they were read from has
// been moved away.
struct Question {
  std::string request;
  std::string provider;
  std::vector<ChatItem> items;
  std::vector<ChatTurn> history;
  std::string question;
  std::optional<std::string> model;
};

// The arguments in their documented order; the first that cannot be read is the reply.
std::expected<Question, std::string> read_question(const CommandRequest& request) {
  const auto& args = request.args;
  const auto& name = request.name;
  auto id = read_text(args, name, "request");
  if (!id) return std::unexpected(id.error());
  auto provider = read_text(args, name, "provider");
  if (!provider) return std::unexpected(provider.error());
  auto items = read_chat_items(args, name, "items");
  if (!items) return std::unexpected(items.error());
  auto history = read_chat_turns(args, name, "history");
  if (!history) return std::unexpected(history.error());
  auto question = read_text(args, name, "question");
  if (!question) return std::unexpected(question.error());
  // Two layers: the outer result says whether the argument could be read, the inner optional is
  // the model itself and may be empty without being an error.
  auto model = read_optional_text(args, name, "model");
  if (!model) return std::unexpected(model.error());
  return Question{std::move(*id),      std::move(*provider), std::move(*items),
                  std::move(*history), std::move(*question), std::move(*model)};
}

}  // namespace

void editor_tessaro_chat(CommandRequest& request) {
  auto question = read_question(request);
  if (!question) return request.reply.send(CommandReply::error(question.error()));
  // `request` must not be used after this call; the lambda gets it back as `task`, which is why
  // the argument error is sent before the move.
  start_task(std::move(request), [question = std::move(*question)](CommandRequest& task) {
    auto state = task.app->state().get<ChatState>();
    if (!is_request_id(question.request) || !state) return task.reply.send(CommandReply::error(CHAT_FAILED_TEXT));
    // Capturing by reference works because the result is needed here, so `state` and `question`
    // outlive the body.
    auto answer = run_blocking_or(task.app->runtime(), CHAT_FAILED_TEXT, [&] {
      return answer_chat_question(*state, question.request, question.provider, question.items, question.history,
                                  question.question, question.model, Environment::current());
    });
    task.reply.send(reply_of(answer));
  });
}

void editor_tessaro_chat_ready(CommandRequest& request) {
  auto provider = read_text(request.args, request.name, "provider");
  if (!provider) return request.reply.send(CommandReply::error(provider.error()));
  start_task(std::move(request), [provider = std::move(*provider)](CommandRequest& task) {
    auto state = task.app->state().get<ChatState>();
    if (!state) return task.reply.send(CommandReply::error(CHAT_FAILED_TEXT));
    auto answer = run_blocking_or(task.app->runtime(), CHAT_FAILED_TEXT, [&]() -> std::expected<void, std::string> {
      // The check hands back a sentence only when the chat cannot be used, so a present value
      // becomes the error and an empty one the success.
      if (auto refused = check_chat_ready(*state, provider, Environment::current())) return std::unexpected(*refused);
      return {};
    });
    task.reply.send(reply_of(answer));
  });
}

void editor_tessaro_chat_cancel(CommandRequest& request) {
  auto id = read_text(request.args, request.name, "request");
  if (!id) return request.reply.send(CommandReply::error(id.error()));
  // Without a state there is nothing to cancel. The page gets the same null either way, so the
  // reply does not tell whether a question was running.
  if (auto state = request.app->state().get<ChatState>()) cancel_request(state->cancelled, *id);
  request.reply.send(CommandReply::success(nullptr));
}

}  // namespace tessaro
