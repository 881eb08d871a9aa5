/*
 * Carries out a page's window commands through the AppHandle, passing request.window each time as
 * the window to act on. Each branch wraps the outcome as a JSON result for answer() and returns,
 * so one call gets one reply. A command that matches no branch falls through to the error at the
 * end.
 */
#include "shell/core/app_handle.h"
#include "shell/services/core_services.h"
#include "shell/services/service_calls.h"

namespace shell {
namespace {

// Each call acts on the calling window only; a page never names another window.
class WindowService final : public ShellService {
 public:
  std::string_view name() const override { return "window"; }
  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    AppHandle& app = *request.app;
    if (command == "destroy" || command == "start_dragging") {
      // The outer test admits just two commands, so whatever is not "destroy" here is
      // "start_dragging".
      auto done = app.request_window(request.window,
                                     command == "destroy" ? WindowRequest::Destroy : WindowRequest::StartDragging);
      return answer(request.reply, done ? Result<Json>(nullptr) : std::unexpected(done.error()));
    }
    if (command == "set_compositing") {
      // Stricter than bool_or(): a missing or mistyped value is an error, since reading it as
      // false would stop compositing.
      auto it = request.args.find("value");
      if (it == request.args.end() || !it->is_boolean()) {
        return request.reply.send(CommandReply::error("argument `value` must be a boolean"));
      }
      auto done = app.request_window(
          request.window, it->get<bool>() ? WindowRequest::StartCompositing : WindowRequest::StopCompositing);
      return answer(request.reply, done ? Result<Json>(nullptr) : std::unexpected(done.error()));
    }
    if (command == "is_focused") {
      auto focused = app.is_focused(request.window);
      return answer(request.reply, focused ? Result<Json>(*focused) : std::unexpected(focused.error()));
    }
    if (command == "take_crash_reload") {
      auto reloaded = app.take_crash_reload(request.window);
      return answer(request.reply, reloaded ? Result<Json>(*reloaded) : std::unexpected(reloaded.error()));
    }
    request.reply.send(CommandReply::error("Command " + request.name + " not found"));
  }
};

}  // namespace

std::unique_ptr<ShellService> make_window_service() { return std::make_unique<WindowService>(); }

}  // namespace shell
