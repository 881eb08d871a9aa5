// A service of the shell that pages call as "plugin:<name>|<command>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/command_request.h"
#include "shell/config/app_config.h"
#include "shell/core/error.h"

namespace shell {

class ShellService {
 public:
  virtual ~ShellService() = default;

  /// The service's name in command keys ("fs", "dialog", ...).
  virtual std::string_view name() const = 0;
  /// Called once while the application is built, in registration order; a failure stops the build.
  virtual Status init(const config::AppConfig&) { return {}; }
  /// Scripts placed in every page before the page's own code, after the bridge.
  virtual std::vector<std::string> page_scripts() const { return {}; }
  /// Handles one permitted call. `grant` carries the command's own scope for the calling
  /// window. The service answers through request.reply, now or later, from any thread.
  virtual void call(std::string_view command, CommandRequest request, const config::CommandGrant& grant) = 0;
};

}  // namespace shell
