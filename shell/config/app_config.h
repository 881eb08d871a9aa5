// The program's whole built-in configuration, as the shell reads it at start.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/config/deployment.h"
#include "shell/config/permissions.h"
#include "shell/config/security_policy.h"
#include "shell/config/window_config.h"
#include "shell/core/error.h"
#include "shell/core/json.h"

namespace config {

struct AppConfig {
  std::string product_name, version, identifier, package_name, authors, description;
  std::vector<WindowConfig> windows;
  /// Where the page comes from in a development build.
  std::string dev_url;
  /// The content security policy, rendered for this deployment.
  std::string security_policy;
  /// The update service's settings: {"endpoints": [address], "pubkey": key}.
  shell::Json updater;
  Deployment deployment;
  PermissionTable permissions;
  /// The bundle icons as app.json lists them (paths relative to config/).
  std::vector<std::string> icons;
  /// The bytes of each PNG among them, in that order: the windows' icons.
  std::vector<std::string_view> window_icons;
};

/// The texts a configuration is built from: the embedded files, or a test's own.
struct ConfigSources {
  std::string_view app;
  std::string_view permissions;
  std::string_view deployment;
  std::vector<std::string_view> capabilities;
  /// The embedded images by their path relative to config/ ("icons/32x32.png"), as bytes.
  std::vector<std::pair<std::string_view, std::string_view>> images;
};

/// The files embedded in this build.
ConfigSources embedded_sources();

/// Parses and checks the configuration: the identity, the windows, the version and the
/// development address, the deployment settings, the security policy, the update settings and
/// the permission tables. Every fault is an error value naming the file and setting; nothing
/// throws out of it (it runs on the start-up thread).
shell::Result<AppConfig> build_app_config(const ConfigSources& sources);

/// build_app_config(embedded_sources()).
shell::Result<AppConfig> build_app_config();

}  // namespace config
