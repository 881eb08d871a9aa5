#include "shell/services/secrets_service.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

#include "shell/core/app_handle.h"
#include "shell/os/known_folders.h"
#include "shell/runtime/task_runtime.h"
#include "shell/services/secret_file_store.h"
#include "shell/services/secret_keyring.h"
#include "shell/services/service_calls.h"

namespace shell {
namespace {

// The keys the page may keep: the cloud client's login and its code verifier.
bool admitted_secret_key(std::string_view key) {
  return key == "rq_auth_session" || key == "rq_auth_session-code-verifier";
}

// The store, opened by the first call, and the calls run one at a time in the order they
// arrived: the page may send a write and a removal of one key without waiting in between, and
// they must not overtake each other on the runtime's threads.
class SecretCalls : public std::enable_shared_from_this<SecretCalls> {
 public:
  SecretCalls(SecretStoreOpener open, std::string identifier)
      : open_(std::move(open)), identifier_(std::move(identifier)) {}

  void post(TaskRuntime& runtime, std::function<void(Result<SecretStore*>)> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (running_) return;
    running_ = true;
    runtime.spawn([self = shared_from_this()] { self->drain(); });
  }

 private:
  void drain() {
    for (;;) {
      std::function<void(Result<SecretStore*>)> job;
      {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) {
          running_ = false;
          return;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job(store());
    }
  }

  // Only drain() calls this, and only one drain() runs at a time.
  Result<SecretStore*> store() {
    if (!opened_) {
      opened_ = open_(identifier_);
      if (*opened_) std::fprintf(stderr, "secrets: kept in %s\n", (**opened_)->describe().c_str());
    }
    if (!*opened_) return std::unexpected(opened_->error());
    return opened_->value().get();
  }

  SecretStoreOpener open_;
  std::string identifier_;
  std::optional<Result<std::unique_ptr<SecretStore>>> opened_;
  std::mutex mutex_;
  std::deque<std::function<void(Result<SecretStore*>)>> jobs_;
  bool running_ = false;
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
  explicit SecretsService(SecretStoreOpener open) : open_(std::move(open)) {}

  std::string_view name() const override { return "secrets"; }
  Status init(const config::AppConfig& config) override {
    calls_ = std::make_shared<SecretCalls>(std::move(open_), config.identifier);
    return {};
  }

  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    if (command != "get" && command != "set" && command != "remove") {
      return request.reply.send(CommandReply::error("Command " + request.name + " not found"));
    }
    if (!calls_) return request.reply.send(CommandReply::error("the secret storage was not set up"));
    // The Secret Service answers over D-Bus and the file is on disk: neither on the main thread.
    TaskRuntime& runtime = request.app->runtime();
    calls_->post(runtime, [command = std::string(command), request = std::move(request)](Result<SecretStore*> store) {
      if (!store) return answer(request.reply, std::unexpected(store.error()));
      answer(request.reply, run_secret_command(**store, command, request.args));
    });
  }

 private:
  SecretStoreOpener open_;
  std::shared_ptr<SecretCalls> calls_;
};

}  // namespace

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
