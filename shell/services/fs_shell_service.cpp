#include "shell/services/fs_shell_service.h"

#include "shell/core/app_handle.h"
#include "shell/runtime/task_runtime.h"
#include "shell/services/file_scopes.h"
#include "shell/services/fs_service.h"
#include "shell/services/service_calls.h"

namespace shell {
namespace {

class FileSystemService final : public ShellService {
 public:
  std::string_view name() const override { return "fs"; }

  void call(std::string_view command, CommandRequest request, const config::CommandGrant& grant) override {
    AppHandle* app = request.app;
    // Disk work never runs on the main thread: a slow disk must not freeze the windows.
    app->runtime().spawn([this, app, grant, command = std::string(command), request = std::move(request)] {
      FileScopes& scopes = app->file_scopes();
      auto result = files_.call(command, request.args,
                                [&](std::string_view canonical) { return scopes.admits(grant, canonical); });
      answer(request.reply, result);
    });
  }

 private:
  FsService files_;
};

}  // namespace

std::unique_ptr<ShellService> make_fs_service() { return std::make_unique<FileSystemService>(); }

}  // namespace shell
