/*
 * Connects the page's AI commands to the provider and sign-in functions: each handler reads its
 * argument, if it has one, then turns the result into a reply. The status check runs in a task on
 * the blocking pool because it waits for a tool; the others answer before they return. The sign-in
 * commands that share a session find it through the registered slot.
 */
#include "src/ai/ai.h"

#include "shell/core/app_handle.h"
#include "shell/core/state_registry.h"
#include "shell/services/open_external.h"
#include "src/ai/login.h"
#include "src/ai/status.h"
#include "src/commands/arguments.h"
#include "src/commands/tasks.h"

namespace tessaro {
namespace {

using shell::CommandReply;
using shell::CommandRequest;

template <class T>
CommandReply json_reply(const std::expected<T, std::string>& answer) {
  if (!answer) return CommandReply::error(answer.error());
  return CommandReply::in_order(to_json(*answer));
}

// The slot is registered at start-up; without it (a program assembled without it) every
// sign-in command answers as if its lock were unusable.
std::shared_ptr<LoginSlot> login_slot(CommandRequest& request) { return request.app->state().get<LoginSlot>(); }

}  // namespace

void editor_ai_status(CommandRequest& request) {
  auto provider = read_text(request.args, request.name, "provider");
  if (!provider) return request.reply.send(CommandReply::error(provider.error()));
  // The closure owns the provider text because the task outlives this call. Inside it, the
  // environment is read when the check runs, not when the command arrives.
  start_task(std::move(request), [provider = std::move(*provider)](CommandRequest& task) {
    auto answer = run_blocking_or(task.app->runtime(), "No se pudo revisar el proveedor",
                                  [&provider] { return provider_status(provider, Environment::current()); });
    task.reply.send(json_reply(answer));
  });
}

void editor_ai_login_start(CommandRequest& request) {
  auto provider = read_text(request.args, request.name, "provider");
  if (!provider) return request.reply.send(CommandReply::error(provider.error()));
  auto slot = login_slot(request);
  if (!slot) return request.reply.send(CommandReply::error("No se pudo iniciar la conexión"));
  // The slot is checked first, so no tool is started without a place to record it. A session
  // already there is force-ended, but only after the new tool has started.
  request.reply.send(reply_of(start_login(*slot, *provider, Environment::current())));
}

void editor_ai_login_state(CommandRequest& request) {
  auto slot = login_slot(request);
  if (!slot) return request.reply.send(CommandReply::error("No se pudo revisar la conexión"));
  // Asking also cleans up: the first call after the tool ends names its provider with `active`
  // false and empties the slot, so the next one answers a blank state.
  request.reply.send(json_reply(login_state(*slot)));
}

void editor_ai_login_code(CommandRequest& request) {
  auto code = read_text(request.args, request.name, "code");
  if (!code) return request.reply.send(CommandReply::error(code.error()));
  auto slot = login_slot(request);
  if (!slot) return request.reply.send(CommandReply::error("No se pudo entregar el código"));
  // The text goes on as pasted; trimming and the shape test happen in `send_login_code`.
  request.reply.send(reply_of(send_login_code(*slot, *code)));
}

void editor_ai_open_login_url(CommandRequest& request) {
  auto url = read_text(request.args, request.name, "url");
  if (!url) return request.reply.send(CommandReply::error(url.error()));
  // Needs no slot or running session; the address is tested before the opener is called.
  request.reply.send(
      reply_of(open_login_url(*url, [](std::string_view address) { return shell::open_external(address); })));
}

}  // namespace tessaro
