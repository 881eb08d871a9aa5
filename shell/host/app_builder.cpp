/*
 * Collects services, shared state and hooks, then turns them into one App that runs the window
 * loop. build() makes the window host first, initialises the built-in services before the
 * registered ones, hands each to the router and lastly connects the host to the router and the
 * hooks. A failure on the way ends the build and is returned. run() goes through the host's loop
 * and, when a restart was requested, replaces the process with a new start of the program.
 */
#include "shell/host/app_builder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "shell/os/canonical_path.h"
#include "shell/os/known_folders.h"
#include "shell/services/core_services.h"

namespace shell {
namespace {

std::string canonical_home() {
  // Without a home folder the "$HOME" scopes admit nothing (an empty home), never the whole disk.
  auto home = home_folder();
  if (!home) return {};
  auto canonical = canonicalize(*home, FinalComponent::Follow);
  return canonical ? *canonical : std::string();
}

}  // namespace

// Members are initialised in the order the class declares them, so context_, states_ and scopes_
// must stay declared before router_ and host_, which are built from them.
App::App(AppContext context, HostOptions options, std::vector<std::string> arguments,
         std::shared_ptr<StateRegistry> states)
    : context_(std::move(context)),
      arguments_(std::move(arguments)),
      states_(std::move(states)),
      scopes_(std::make_shared<FileScopes>(canonical_home())),
      router_(context_.config.permissions),
      host_(context_.config, context_.assets, std::move(options), states_, scopes_) {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  executable_ = error ? std::string("/proc/self/exe") : path.string();
}

int App::run(WindowHost::RunEventHook hook) {
  int code = host_.run(std::move(hook));
  if (host_.restart_requested()) {
    std::vector<char*> argv;
    argv.reserve(arguments_.size() + 1);
    for (auto& argument : arguments_) argv.push_back(argument.data());
    // execv needs a null pointer as the end mark; the texts stay owned by arguments_.
    argv.push_back(nullptr);
    // The file recorded at start, not /proc/self/exe: once an update has replaced the program,
    // that link still names the old, deleted image.
    execv(executable_.c_str(), argv.data());
    // Reached only when execv failed, since success does not return.
    std::perror("no se pudo reiniciar Corvela Tessaro");
  }
  return code;
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<ShellService> service) {
  services_.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(WindowHost::CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(WindowHost::SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Result<std::unique_ptr<App>> AppBuilder::build(AppContext context, HostOptions options,
                                               std::vector<std::string> arguments) {
  // manage() returns the builder for chaining, so its first failure waits until here.
  if (failure_) return std::unexpected(*failure_);
  auto app = std::make_unique<App>(std::move(context), std::move(options), std::move(arguments), states_);
  if (auto built = app->host_.build(); !built) return std::unexpected(built.error());

  std::vector<std::unique_ptr<ShellService>> all;
  all.push_back(make_app_info_service());
  all.push_back(make_event_service());
  all.push_back(make_path_service());
  all.push_back(make_window_service());
  for (auto& service : services_) all.push_back(std::move(service));
  services_.clear();

  std::vector<std::string> scripts;
  for (auto& service : all) {
    if (auto ready = service->init(app->context_.config); !ready) {
      return std::unexpected(Error{std::string(service->name()) + ": " + ready.error().message});
    }
    // Scripts are gathered before the service is moved into the router.
    for (auto& script : service->page_scripts()) scripts.push_back(std::move(script));
    if (auto added = app->router_.add(std::move(service)); !added) return std::unexpected(added.error());
  }
  app->host_.set_page_scripts(std::move(scripts));
  // The App sits on the heap and owns host_, so this pointer stays right when the unique_ptr moves
  // to the caller.
  App* raw = app.get();
  app->host_.set_service_handler([raw](CommandRequest request) { raw->router_.route(std::move(request)); });
  app->host_.set_command_handler(std::move(handler_));
  app->host_.set_setup_hook(std::move(setup_));
  return app;
}

}  // namespace shell
