/*
 * Answers the pages' update commands. At start-up the configuration becomes settings for one
 * shared updater; a call then has its arguments checked on the calling thread, while the slow work
 * runs on the blocking pool from a spawned task that sends the reply. A page first checks, then
 * passes the `rid` it received back to download and install. Tasks carry their own copies of the
 * updater, arguments and relauncher, so they read no field of the service. After a successful
 * install, control moves to the main thread, where the process is replaced.
 */
#include "shell/updater/updater_service.h"

#include <cmath>
#include <utility>

#include "shell/core/app_handle.h"
#include "shell/runtime/task_runtime.h"
#include "shell/services/service_calls.h"
#include "shell/updater/self_process.h"
#include "shell/updater/updater.h"

namespace shell::updater {
namespace {

using std::chrono::milliseconds;

// Used both when `timeout` is absent and when the page passes null.
constexpr milliseconds kDefaultCheckLimit{30'000};
// Far beyond any sensible limit, and small enough for every conversion on the way to libcurl.
constexpr double kLongestCheckLimitMs = 2'147'483'647.0;

Result<milliseconds> read_check_limit(const Json& args) {
  auto it = args.find("timeout");
  if (it == args.end() || it->is_null()) return kDefaultCheckLimit;
  // A value that is not a number becomes 0 here, so text or a list is refused by the same test as
  // zero and negative numbers.
  double value = it->is_number() ? it->get<double>() : 0.0;
  if (!std::isfinite(value) || value <= 0.0) {
    return fail("argument `timeout` must be a positive number of milliseconds");
  }
  // Rounding up keeps a tiny limit from becoming zero: 0.2 gives 1 ms and 1500.5 gives 1501 ms.
  // The cap comes before the cast, since casting a double that does not fit the integer type is
  // undefined; 1e12 becomes 2,147,483,647.
  return milliseconds(static_cast<std::int64_t>(std::ceil(std::min(value, kLongestCheckLimitMs))));
}

Result<std::uint64_t> read_rid(const Json& args) {
  auto it = args.find("rid");
  // A negative, fractional or text `rid` is refused just like an absent one, so the conversion
  // below cannot wrap or truncate.
  if (it == args.end() || !it->is_number_unsigned()) return fail("missing update id `rid`");
  return it->get<std::uint64_t>();
}

Result<UpdaterSettings> settings_from(const config::AppConfig& config, const UpdaterOverrides& overrides) {
  const Json& section = config.updater;
  // A section that is not an object yields its own end(), so the next test covers both a missing
  // section and a missing key. Only the first endpoint is read; further ones are ignored.
  auto endpoints = section.is_object() ? section.find("endpoints") : section.end();
  if (endpoints == section.end() || !endpoints->is_array() || endpoints->empty() || !endpoints->front().is_string()) {
    return fail("the update settings name no endpoint");
  }
  auto pubkey = section.find("pubkey");
  if (pubkey == section.end() || !pubkey->is_string()) return fail("the update settings name no public key");

  UpdaterSettings settings;
  settings.endpoint = endpoints->front().get<std::string>();
  auto key = parse_public_key_base64(pubkey->get<std::string>());
  if (!key) return std::unexpected(key.error());
  settings.key = *key;
  auto version = parse_semver(config.version);
  if (!version) return fail("the program's version " + version.error().message);
  settings.current_version = std::move(*version);
  settings.current_version_text = config.version;
  settings.rules.loopback_testing = config.deployment.loopback_testing;
  // The loopback flag must already be in the rules, because this check judges the address by them.
  if (auto admitted = check_update_address(settings.endpoint, settings.rules); !admitted) {
    return std::unexpected(admitted.error());
  }

  // Without a program file or a cache folder the program still starts; the step that needs
  // the missing one fails with the reason.
  settings.target = overrides.target ? Result<std::string>(*overrides.target) : running_executable();
  // An override wins over the cache folder. When neither gives a folder, the error itself is
  // stored in the field instead of being returned, so `init` still succeeds.
  if (overrides.download_parent) {
    settings.download_parent = *overrides.download_parent;
  } else if (auto cache = cache_home()) {
    settings.download_parent = *cache + "/" + config.identifier;
  } else {
    settings.download_parent = std::unexpected(cache.error());
  }
  if (overrides.limits) settings.limits = *overrides.limits;
  return settings;
}

// `relaunch` comes back only when the process was not replaced, so whatever it returns is passed
// on as the error.
Status hand_over(const std::string& program, const std::vector<std::string>& arguments) {
  return std::unexpected(relaunch(program, arguments));
}

// Two layers can fail: the blocking run itself (outer) and the update step inside it (inner). The
// outer one is tested first, as there is no inner status to read without it.
CommandReply reply_of(const BlockingResult<Status>& ended) {
  if (!ended) return CommandReply::error("the update step ended abnormally: " + ended.error().what);
  if (!*ended) return CommandReply::error(ended->error().describe());
  return CommandReply::success();
}

class UpdaterService final : public ShellService {
 public:
  explicit UpdaterService(UpdaterOverrides overrides) : overrides_(std::move(overrides)) {}

  std::string_view name() const override { return "updater"; }

  // `updater_` is set last, so a refused configuration leaves it null and `call` answers every
  // command with an error. The fallback argument list reads the target before the settings are
  // moved into the updater.
  Status init(const config::AppConfig& config) override {
    auto settings = settings_from(config, overrides_);
    if (!settings) return std::unexpected(settings.error());
    // Read now, as the program was started; a restart passes the same arguments on.
    if (auto arguments = process_arguments()) arguments_ = std::move(*arguments);
    else if (settings->target) arguments_ = {*settings->target};
    relaunch_ = overrides_.relaunch ? overrides_.relaunch : Relauncher(&hand_over);
    updater_ = std::make_shared<Updater>(std::move(*settings));
    return {};
  }

  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
    if (!updater_) return request.reply.send(CommandReply::error("the update service did not start"));
    if (command == "check") return check(std::move(request));
    // "download_and_install" sets both flags, so one task body serves all three commands.
    bool downloads = command == "download" || command == "download_and_install";
    bool installs = command == "install" || command == "download_and_install";
    if (!downloads && !installs) {
      return request.reply.send(CommandReply::error("Command " + request.name + " not found"));
    }

    auto rid = read_rid(request.args);
    if (!rid) return answer(request.reply, std::unexpected(rid.error()));
    // Taken out first, because `request` is moved into the task below.
    AppHandle* app = request.app;
    app->runtime().spawn([updater = updater_, relaunch = relaunch_, arguments = arguments_, app, downloads, installs,
                          rid = *rid, request = std::move(request)]() {
      // The inner lambda borrows the task's locals by reference; they outlive it because the task
      // waits here for its result.
      auto ended = app->runtime().run_blocking([&]() -> Status {
        if (downloads) {
          auto progress = [&](const DownloadEvent& event) {
            // A window closed meanwhile misses its progress; the download goes on.
            (void)app->emit_to_label(request.window, kProgressEvent, to_json(event));
          };
          // A failed download returns here, so the install step never runs after it.
          if (auto downloaded = updater->download(rid, progress); !downloaded) return downloaded;
        }
        if (installs) return updater->install(rid);
        return {};
      });
      // Replies now for a plain download, an abnormal end or a failed step; only a successful
      // install goes on to the hand-over.
      if (!installs || !ended || !*ended) return request.reply.send(reply_of(ended));
      // Installed: the new program takes over at once, without the exit hook, from the main
      // thread between two events, where the program's own restart also happens.
      std::string program = *updater->settings().target;
      // With `hand_over` a return means failure, so the success reply can only come from an
      // overriding relauncher.
      app->dispatch_main([relaunch, program, arguments, reply = request.reply] {
        auto handed = relaunch(program, arguments);
        reply.send(handed ? CommandReply::success() : CommandReply::error(handed.error().describe()));
      });
    });
  }

 private:
  void check(CommandRequest request) {
    auto limit = read_check_limit(request.args);
    if (!limit) return answer(request.reply, std::unexpected(limit.error()));
    AppHandle* app = request.app;
    app->runtime().spawn([updater = updater_, app, limit = *limit, reply = std::move(request.reply)] {
      auto ended = app->runtime().run_blocking([&] { return updater->check(limit); });
      if (!ended) return reply.send(CommandReply::error("the update check ended abnormally: " + ended.error().what));
      if (!*ended) return reply.send(CommandReply::error(ended->error().describe()));
      // The innermost layer is optional: an empty one means no update was found and is answered as
      // null, which the page can tell from an error.
      reply.send(CommandReply::success(**ended ? to_json(***ended) : Json(nullptr)));
    });
  }

  UpdaterOverrides overrides_;
  // Null until `init` succeeds; running tasks share ownership.
  std::shared_ptr<Updater> updater_;
  std::vector<std::string> arguments_;
  Relauncher relaunch_;
};

}  // namespace

std::unique_ptr<ShellService> make_updater_service(UpdaterOverrides overrides) {
  return std::make_unique<UpdaterService>(std::move(overrides));
}

}  // namespace shell::updater
