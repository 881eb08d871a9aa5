// Assembles the application: services, managed state, the command handler and the set-up
// hook, in the order the program registers them; then builds the window host from the
// application context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/assets/asset_table.h"
#include "shell/config/app_config.h"
#include "shell/core/state_registry.h"
#include "shell/host/window_host.h"
#include "shell/services/service_router.h"
#include "shell/services/shell_service.h"

namespace shell {

/// What the configuration thread produces: the built-in configuration and the embedded page.
struct AppContext {
  config::AppConfig config;
  const PageAssets* assets = nullptr;
};

/// The built application. Owns everything the event loop needs.
class App {
 public:
  App(AppContext context, HostOptions options, std::vector<std::string> arguments,
      std::shared_ptr<StateRegistry> states);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Runs the loop; answers the exit code. A requested restart starts the program again here.
  int run(WindowHost::RunEventHook hook);

 private:
  friend class AppBuilder;
  AppContext context_;
  std::vector<std::string> arguments_;
  std::string executable_;
  std::shared_ptr<StateRegistry> states_;
  std::shared_ptr<FileScopes> scopes_;
  ServiceRouter router_;
  WindowHost host_;
};

class AppBuilder {
 public:
  AppBuilder& plugin(std::unique_ptr<ShellService> service);

  template <class T>
  AppBuilder& manage(std::shared_ptr<T> state) {
    if (auto managed = states_->manage(std::move(state)); !managed && !failure_) failure_ = managed.error();
    return *this;
  }

  AppBuilder& invoke_handler(WindowHost::CommandHandler handler);
  AppBuilder& setup(WindowHost::SetupHook hook);

  /// Builds the application: the event loop and web context, the core services, the command
  /// channel, then each registered service's initialisation in registration order.
  Result<std::unique_ptr<App>> build(AppContext context, HostOptions options, std::vector<std::string> arguments);

 private:
  std::shared_ptr<StateRegistry> states_ = std::make_shared<StateRegistry>();
  std::vector<std::unique_ptr<ShellService>> services_;
  WindowHost::CommandHandler handler_;
  WindowHost::SetupHook setup_;
  std::optional<Error> failure_;
};

}  // namespace shell
