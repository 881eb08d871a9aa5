/*
 * Answers pages that want an address or a file opened outside the application. Each command reads
 * its argument, checks it against the calling window's grant, and only then hands it to the
 * system. Addresses also need a recent press by the user and go through the injected launcher;
 * files are resolved first and go straight to open_path_external. Success is answered with JSON
 * null.
 */
#include "shell/services/opener_service.h"

#include "shell/bridge/page_scripts.h"
#include "shell/core/app_handle.h"
#include "shell/os/canonical_path.h"
#include "shell/services/file_scopes.h"
#include "shell/services/open_external.h"
#include "shell/services/opener_scope.h"
#include "shell/services/service_calls.h"

namespace shell {
namespace {

class OpenerService final : public ShellService {
 public:
  explicit OpenerService(AddressLauncher launch_address) : launch_address_(std::move(launch_address)) {}

  std::string_view name() const override { return "opener"; }
  std::vector<std::string> page_scripts() const override { return {link_opener_script()}; }

  void call(std::string_view command, CommandRequest request, const config::CommandGrant& grant) override {
    if (command == "open_url") {
      auto url = service_text_arg(request.args, "url");
      if (!url) return answer(request.reply, std::unexpected(url.error()));
      if (!opener_admits_url(grant, *url)) {
        return request.reply.send(CommandReply::error("not allowed to open url " + *url));
      }
      // Asked last, so that a refused address does not use the press up.
      if (!request.app->take_user_activation(request.window)) {
        return request.reply.send(
            CommandReply::error("not allowed to open url " + *url + " without a press of the user's in the window"));
      }
      auto opened = launch_address_(*url);
      return answer(request.reply, opened ? Result<Json>(nullptr) : std::unexpected(opened.error()));
    }
    if (command == "open_path") {
      auto path = service_text_arg(request.args, "path");
      if (!path) return answer(request.reply, std::unexpected(path.error()));
      // Links are followed before the scope check, so a link inside the scope that points outside
      // it is judged by its target.
      auto canonical = canonicalize(*path, FinalComponent::Follow);
      // A path that can't be resolved gets the same answer as one outside the scope, so the page
      // can't tell from it whether the file exists.
      if (!canonical || !opener_admits_path(grant, *canonical, request.app->file_scopes())) {
        return request.reply.send(CommandReply::error("not allowed to open path " + *path));
      }
      // Opens the resolved path that was checked, not the text the page sent.
      auto opened = open_path_external(*canonical);
      return answer(request.reply, opened ? Result<Json>(nullptr) : std::unexpected(opened.error()));
    }
    request.reply.send(CommandReply::error("Command " + request.name + " not found"));
  }

 private:
  // Called only after the scope and the user's press have been checked.
  AddressLauncher launch_address_;
};

}  // namespace

std::unique_ptr<ShellService> make_opener_service(AddressLauncher launch_address) {
  return std::make_unique<OpenerService>(std::move(launch_address));
}

}  // namespace shell
