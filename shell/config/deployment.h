// The settings that differ between deployments of the program: where it downloads updates,
// which cloud project and backend it talks to, and the key updates are signed with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"
#include "shell/core/json.h"

namespace config {

struct Deployment {
  std::string download_site_url, cloud_database_url, cloud_client_key, backend_api_base, updater_pubkey;
  /// Test builds only: lets the three addresses be plain http on 127.0.0.1 or localhost, with a port.
  bool loopback_testing = false;
};

/// Reads and checks the deployment file's settings ("downloadSiteUrl", "updaterPubkey",
/// "cloudDatabaseUrl", "cloudClientKey", "backendApiBase", optionally "loopbackTesting").
/// The addresses must be https with a host and no port, since the security policy names each
/// by scheme and host alone; the download site also has no path, because the update endpoint
/// and the installer links are made by appending a path to it. With "loopbackTesting" an
/// address may instead be http or https on a loopback host, with a port.
shell::Result<Deployment> parse_deployment(const shell::Json& settings);

/// The value of a setting by its key in the deployment file; nothing for another key.
std::optional<std::string_view> deployment_setting(const Deployment& deployment, std::string_view key);

}  // namespace config
