#include "src/app/lib.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "shell/assets/asset_table.h"
#include "shell/core/os_error.h"
#include "shell/host/app_builder.h"
#include "shell/os/known_folders.h"
#include "shell/os/private_folder.h"
#include "shell/services/core_services.h"
#include "shell/services/dialog_service.h"
#include "shell/services/fs_shell_service.h"
#include "shell/services/opener_service.h"
#include "shell/services/secrets_service.h"
#include "shell/updater/updater_service.h"
#include "src/ai/login.h"
#include "src/app/command_table.h"
#include "src/notes_chat/state.h"
#include "src/recycle_bin/notes_folder_grant.h"
#include "src/voice/voice.h"
#include "src/window_registry/ventanas.h"

namespace tessaro {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  std::function<shell::Result<shell::AppContext>()> build;
  std::optional<shell::Result<shell::AppContext>> result;
};

void* run_context_job(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  job->result = job->build();
  return nullptr;
}

shell::Result<shell::AppContext> build_embedded_context() {
  auto config = config::build_app_config();
  if (!config) return std::unexpected(config.error());
  return shell::AppContext{std::move(*config), &shell::embedded_page_assets()};
}

shell::HostOptions host_options(const config::AppConfig& config, bool automation) {
  shell::HostOptions options;
#ifdef TESSARO_DEV_SERVER
  options.dev_server = true;
#endif
  options.automation = automation;
  auto data = shell::app_data_folder(config.identifier);
  std::string home = shell::home_folder().value_or("/tmp");
  options.web_data_dir = (data ? *data : home + "/.local/share/" + config.identifier) + "/webview";
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string cache_root = cache && cache[0] == '/' ? cache : home + "/.cache";
  options.web_cache_dir = cache_root + "/" + config.identifier;
  return options;
}

// Makes the program's data folder, which holds the login's secrets file, open to the user alone
// when it is missing; run before the web view, which would make it with its own mode. A folder
// that exists is left as it is.
void prepare_data_folder(std::string_view identifier) {
  auto folder = shell::app_data_folder(identifier);
  if (!folder) return;
  // A failure is only reported: the web view then makes the folder itself, or the program goes
  // without what it would keep there.
  if (auto made = shell::make_private_folder(*folder); !made) {
    std::fprintf(stderr, "data folder: %s\n", made.error().describe().c_str());
  }
}

}  // namespace

// The context is built on a thread of its own with a large stack, and waited for at once.
std::variant<shell::AppContext, int> build_context_on_thread(std::function<shell::Result<shell::AppContext>()> build) {
  ContextJob job{std::move(build), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStack);
  pthread_t thread;
  int created = pthread_create(&thread, &attributes, &run_context_job, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", shell::errno_text(created).c_str());
    return 101;
  }
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                 job.result ? job.result->error().message.c_str() : "no result");
    return 101;
  }
  return std::move(**job.result);
}

bool wants_automation(std::span<const std::string> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--automation") return true;
  }
  return false;
}

int run(std::vector<std::string> arguments) {
  // A tool that closes its pipe early must turn the program's next write into EPIPE, not end it.
  std::signal(SIGPIPE, SIG_IGN);
  shell::AppBuilder builder;
  std::vector<config::WindowConfig> configured_windows;
  auto [files, resources] = shell::make_fs_services();
  builder.plugin(shell::make_dialog_service())
      .plugin(std::move(files))
      .plugin(std::move(resources))
      .manage(std::make_shared<VoiceState>())
      .plugin(shell::updater::make_updater_service())
      .plugin(shell::make_process_service())
      .plugin(shell::make_opener_service())
      .plugin(shell::make_secrets_service())
      .manage(std::make_shared<Ventanas>())
      .manage(std::make_shared<GrantedNotesFolders>())
      .manage(std::make_shared<LoginSlot>())
      .manage(std::make_shared<ChatState>())
      .invoke_handler(&dispatch_command)
      .setup([&configured_windows](shell::AppHandle& app) { return ensure_main_window(app, configured_windows); });

  auto built = build_context_on_thread(&build_embedded_context);
  if (const int* failed = std::get_if<int>(&built)) return *failed;
  shell::AppContext context = std::move(std::get<shell::AppContext>(built));
  configured_windows = context.config.windows;
  shell::HostOptions options = host_options(context.config, wants_automation(arguments));
  prepare_data_folder(context.config.identifier);

  auto app = builder.build(std::move(context), std::move(options), arguments);
  if (!app) {
    std::fprintf(stderr, "error al iniciar Corvela Tessaro: %s\n", app.error().message.c_str());
    return 101;
  }
  return (*app)->run(&on_run_event);
}

shell::Status ensure_main_window(shell::AppHandle& app, const std::vector<config::WindowConfig>& windows) {
  if (app.window_by_label("main")) return {};
  for (const auto& window : windows) {
    if (window.label == "main") return app.build_window(window);
  }
  return {};
}

void on_run_event(shell::AppHandle& app, const shell::RunEvent& event) {
  switch (event.kind) {
    case shell::RunEventKind::WindowDestroyed:
      if (auto ventanas = app.state().get<Ventanas>()) forget_window(*ventanas, event.label);
      break;
    case shell::RunEventKind::Exit:
      // The waiting sign-in first, then every chat tool with whatever it started.
      if (auto login = app.state().get<LoginSlot>()) end_login_session(*login);
      if (auto chat = app.state().get<ChatState>()) kill_chat_processes(chat->processes);
      break;
    case shell::RunEventKind::Ready:
    case shell::RunEventKind::ExitRequested: break;
  }
}

}  // namespace tessaro
