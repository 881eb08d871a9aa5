/*
 * Answers three fixed questions about the application from strings that init() copies out of the
 * configuration, so call() never goes back to it. Each path through call() sends one reply, an
 * unknown command getting an error.
 */
#include "shell/core/app_handle.h"
#include "shell/services/core_services.h"

namespace shell {
namespace {

class AppInfoService final : public ShellService {
 public:
  std::string_view name() const override { return "app"; }
  // Must run before call(), which would otherwise reply with empty strings.
  Status init(const config::AppConfig& config) override {
    product_ = config.product_name;
    version_ = config.version;
    identifier_ = config.identifier;
    return {};
  }
  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    if (command == "name") return request.reply.send(CommandReply::success(product_));
    if (command == "version") return request.reply.send(CommandReply::success(version_));
    if (command == "identifier") return request.reply.send(CommandReply::success(identifier_));
    request.reply.send(CommandReply::error("Command " + request.name + " not found"));
  }

 private:
  std::string product_, version_, identifier_;
};

}  // namespace

std::unique_ptr<ShellService> make_app_info_service() { return std::make_unique<AppInfoService>(); }

}  // namespace shell
