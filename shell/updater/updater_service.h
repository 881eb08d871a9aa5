// The "updater" service pages call: check, download, install, download_and_install.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/services/shell_service.h"
#include "shell/updater/http_client.h"

namespace shell::updater {

/// The event that carries download progress to the calling window's page.
inline constexpr std::string_view kProgressEvent = "tessaro://updater-progress";

/// Hands the process over to the installed program; answers only when that fails.
using Relauncher = std::function<Status(const std::string& program, const std::vector<std::string>& arguments)>;

/// What tests put in place of the running program's own facts.
struct UpdaterOverrides {
  /// The program file an installation replaces (else /proc/self/exe).
  std::optional<std::string> target;
  /// Where download folders are made (else the user's cache folder, under the identifier).
  std::optional<std::string> download_parent;
  std::optional<DownloadLimits> limits;
  /// Else the process is replaced by the installed program, with its own arguments.
  Relauncher relaunch;
};

/// The service. Its settings come from the configuration's "updater" section (one endpoint,
/// the public key), the program's version and the deployment's loopback flag; `init` refuses a
/// key that is not a minisign Ed25519 key and an endpoint that is not https (or loopback http in
/// a test deployment).
///
/// Calls, each run off the main thread:
/// - check {timeout?: ms, default 30,000}: null, or {rid, version, currentVersion, date, body};
/// - download {rid}: progress events to the calling window, then null;
/// - install {rid}: installs the downloaded update, then starts the new program in place of
///   this process at once (the program's exit hook does not run); answers only on failure;
/// - download_and_install {rid}: both.
std::unique_ptr<ShellService> make_updater_service(UpdaterOverrides overrides = {});

}  // namespace shell::updater
