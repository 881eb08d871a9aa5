/*
 * Lets a page restart the application through the single command "restart".
 */
#include "shell/core/app_handle.h"
#include "shell/services/core_services.h"

namespace shell {
namespace {

class ProcessService final : public ShellService {
 public:
  std::string_view name() const override { return "process"; }
  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    if (command != "restart") return request.reply.send(CommandReply::error("Command " + request.name + " not found"));
    // Sent before the restart is requested, because the page waiting for the answer may not
    // outlast it.
    request.reply.send(CommandReply::success());
    request.app->request_restart();
  }
};

}  // namespace

std::unique_ptr<ShellService> make_process_service() { return std::make_unique<ProcessService>(); }

}  // namespace shell
