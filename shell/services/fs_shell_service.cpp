/*
 * Puts two page-facing services, "fs" and "resources", over one shared FsService. An "fs" call is
 * moved whole into a task on the runtime, where the window's grant and the application's scopes
 * become two callbacks that the file code can consult, and the reply is sent from that task. A
 * "resources" call is answered directly on the calling thread, since it only releases a reader.
 */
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
  explicit FileSystemService(std::shared_ptr<FsService> files) : files_(std::move(files)) {}
  std::string_view name() const override { return "fs"; }

  void call(std::string_view command, CommandRequest request, const config::CommandGrant& grant) override {
    // Taken out first because the whole request moves into the task below. The command and the
    // grant are copied there too: both arrive as views or references that may end before the task
    // runs.
    AppHandle* app = request.app;
    // Disk work never runs on the main thread: a slow disk must not freeze the windows.
    app->runtime().spawn([files = files_, app, grant, command = std::string(command), request = std::move(request)] {
      FileScopes& scopes = app->file_scopes();
      // Both callbacks refer to this task's locals, so they are valid only until the task ends.
      ScopeCheck check{
          .root_of = [&](std::string_view canonical) { return scopes.admitting_root(grant, canonical); },
          .is_protected = [&](std::string_view canonical) { return scopes.is_protected(grant, canonical); },
      };
      auto result = files->call(command, request.args, check);
      answer(request.reply, std::move(result));
    });
  }

 private:
  std::shared_ptr<FsService> files_;
};

class ResourcesService final : public ShellService {
 public:
  explicit ResourcesService(std::shared_ptr<FsService> files) : files_(std::move(files)) {}
  std::string_view name() const override { return "resources"; }

  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    if (command != "close") return request.reply.send(CommandReply::error("Command " + request.name + " not found"));
    auto rid = request.args.find("rid");
    // JSON 3 passes, while -1, 3.0 and "3" are refused here, before the conversion to an unsigned
    // integer.
    if (rid == request.args.end() || !rid->is_number_unsigned()) {
      return request.reply.send(CommandReply::error("missing resource id `rid`"));
    }
    if (!files_->close_resource(rid->get<std::uint64_t>())) {
      return request.reply.send(CommandReply::error("unknown resource id: " + rid->dump()));
    }
    request.reply.send(CommandReply::success());
  }

 private:
  std::shared_ptr<FsService> files_;
};

}  // namespace

// Both services hold the same FsService, so an id handed out by one can be closed through the
// other. It lives until both services and the last running task have let go.
std::pair<std::unique_ptr<ShellService>, std::unique_ptr<ShellService>> make_fs_services() {
  auto files = std::make_shared<FsService>();
  return {std::make_unique<FileSystemService>(files), std::make_unique<ResourcesService>(files)};
}

}  // namespace shell
