/*
 * Tells pages where a few well-known folders are. The application's identifier is kept at init and
 * goes into the "appData" lookup, so init has to run before calls arrive; the other folders don't
 * depend on it.
 */
#include "shell/os/known_folders.h"
#include "shell/services/core_services.h"
#include "shell/services/service_calls.h"

namespace shell {
namespace {

class PathService final : public ShellService {
 public:
  std::string_view name() const override { return "path"; }
  Status init(const config::AppConfig& config) override {
    identifier_ = config.identifier;
    return {};
  }
  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    if (command != "resolve_directory") {
      return request.reply.send(CommandReply::error("Command " + request.name + " not found"));
    }
    auto directory = service_text_arg(request.args, "directory");
    if (!directory) return answer(request.reply, std::unexpected(directory.error()));
    // Names match exactly, letter case included: "desktop" gives the desktop folder, while
    // "Desktop" falls through to the error. A failed lookup travels in the same Result and is
    // answered as an error too.
    Result<std::string> folder = *directory == "appData"   ? app_data_folder(identifier_)
                                 : *directory == "desktop" ? desktop_folder()
                                 : *directory == "home"    ? home_folder()
                                                           : fail("unknown directory: " + *directory);
    answer(request.reply, folder ? Result<Json>(*folder) : std::unexpected(folder.error()));
  }

 private:
  std::string identifier_;
};

}  // namespace

std::unique_ptr<ShellService> make_path_service() { return std::make_unique<PathService>(); }

}  // namespace shell
