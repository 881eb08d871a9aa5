/*
 * Carries events from a page to the windows: emit goes to each web view window, emit_to to the one
 * label named in the request, and both pass the payload on as given, or null when absent. The
 * service keeps no state between calls.
 */
#include "shell/core/app_handle.h"
#include "shell/services/core_services.h"
#include "shell/services/service_calls.h"

namespace shell {
namespace {

// Listening happens inside the page; the shell only carries events between windows.
class EventService final : public ShellService {
 public:
  std::string_view name() const override { return "event"; }
  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    // A bad event name is reported only by the emit commands, so listen and unlisten succeed
    // without one.
    auto event = service_text_arg(request.args, "event");
    Json payload = request.args.value("payload", Json());
    if (command == "emit") {
      if (!event) return answer(request.reply, std::unexpected(event.error()));
      // A failed delivery is dropped so the remaining windows still get the event; emit_to reports
      // its failure instead.
      for (const auto& label : request.app->web_view_windows())
        (void)request.app->emit_to_label(label, *event, payload);
      return request.reply.send(CommandReply::success());
    }
    if (command == "emit_to") {
      auto target = service_text_arg(request.args, "target");
      if (!event) return answer(request.reply, std::unexpected(event.error()));
      if (!target) return answer(request.reply, std::unexpected(target.error()));
      auto sent = request.app->emit_to_label(*target, *event, payload);
      return answer(request.reply, sent ? Result<Json>(nullptr) : std::unexpected(sent.error()));
    }
    if (command == "listen" || command == "unlisten") return request.reply.send(CommandReply::success());
    request.reply.send(CommandReply::error("Command " + request.name + " not found"));
  }
};

}  // namespace

std::unique_ptr<ShellService> make_event_service() { return std::make_unique<EventService>(); }

}  // namespace shell
