#include "shell/services/secrets_service.h"

#include <cstdio>
#include <mutex>

#include "shell/core/app_handle.h"
#include "shell/os/known_folders.h"
#include "shell/runtime/task_runtime.h"
#include "shell/services/secret_file_store.h"
#include "shell/services/secret_keyring.h"
#include "shell/services/service_calls.h"

namespace shell {
namespace {

// The store, opened on first use by whichever call comes first.
class StoreSlot {
 public:
  explicit StoreSlot(SecretStoreOpener open) : open_(std::move(open)) {}

  Result<SecretStore*> get(const std::string& identifier) {
    std::call_once(once_, [&] {
      opened_ = open_(identifier);
      if (opened_) std::fprintf(stderr, "secrets: kept in %s\n", (*opened_)->describe().c_str());
    });
    if (!opened_) return std::unexpected(opened_.error());
    return opened_->get();
  }

 private:
  SecretStoreOpener open_;
  std::once_flag once_;
  Result<std::unique_ptr<SecretStore>> opened_ = fail("not opened");
};

Result<Json> run_secret_command(SecretStore& store, std::string_view command, const Json& args) {
  auto key = service_text_arg(args, "key");
  if (!key) return std::unexpected(key.error());
  if (!admitted_secret_key(*key)) return fail("the secret storage keeps no key named \"" + *key + "\"");
  if (command == "get") {
    auto value = store.get(*key);
    if (!value) return std::unexpected(value.error());
    return *value ? Json(**value) : Json(nullptr);
  }
  if (command == "set") {
    auto value = service_text_arg(args, "value");
    if (!value) return std::unexpected(value.error());
    if (auto stored = store.set(*key, *value); !stored) return std::unexpected(stored.error());
    return Json(nullptr);
  }
  if (auto removed = store.remove(*key); !removed) return std::unexpected(removed.error());
  return Json(nullptr);
}

class SecretsService final : public ShellService {
 public:
  explicit SecretsService(SecretStoreOpener open) : slot_(std::make_shared<StoreSlot>(std::move(open))) {}

  std::string_view name() const override { return "secrets"; }
  Status init(const config::AppConfig& config) override {
    identifier_ = config.identifier;
    return {};
  }

  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    if (command != "get" && command != "set" && command != "remove") {
      return request.reply.send(CommandReply::error("Command " + request.name + " not found"));
    }
    // The Secret Service answers over D-Bus and the file is on disk: neither on the main thread.
    request.app->runtime().spawn(
        [slot = slot_, identifier = identifier_, command = std::string(command), request = std::move(request)] {
          auto store = slot->get(identifier);
          if (!store) return answer(request.reply, std::unexpected(store.error()));
          answer(request.reply, run_secret_command(**store, command, request.args));
        });
  }

 private:
  std::shared_ptr<StoreSlot> slot_;
  std::string identifier_;
};

}  // namespace

bool admitted_secret_key(std::string_view key) {
  return key == "rq_auth_session" || key == "rq_auth_session-code-verifier";
}

Result<std::unique_ptr<SecretStore>> open_desktop_secret_store(const std::string& identifier) {
  if (auto keyring = open_secret_keyring(identifier)) return keyring;
  auto folder = app_data_folder(identifier);
  if (!folder) return std::unexpected(folder.error());
  return std::make_unique<SecretFileStore>(*folder + "/secrets.json");
}

std::unique_ptr<ShellService> make_secrets_service(SecretStoreOpener open) {
  return std::make_unique<SecretsService>(std::move(open));
}

}  // namespace shell
