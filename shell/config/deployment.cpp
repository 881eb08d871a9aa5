/*
 * Reads the deployment settings, checks them and hands single ones out by key. parse_deployment
 * reads all settings first, then passes the three addresses through check_address and the update
 * key through its own check, and returns the first failure. deployment_setting maps key names to
 * the parsed fields for the placeholders in app.json, so its names have to agree with the ones
 * parse_deployment reads.
 */
#include "shell/config/deployment.h"

#include "shell/config/updater_key.h"
#include "shell/config/web_address.h"
#include "shell/core/json_reader.h"

namespace config {
namespace {

enum class PathRule { None, Any };

shell::Status check_address(std::string_view key, std::string_view text, PathRule paths, bool loopback_testing) {
  auto address = parse_web_address(text);
  if (!address) return shell::fail(std::string(key) + ": " + address.error().message);
  auto refuse = [&](std::string_view why) {
    return shell::fail(std::string(key) + ": \"" + std::string(text) + "\" " + std::string(why));
  };
  // The testing flag loosens the rules for loopback hosts only. With it, plain http on localhost
  // with port 8080 passes; any other host still needs https and no port.
  bool test_address = loopback_testing && is_loopback_host(address->host);
  if (test_address) {
    if (address->scheme != "https" && address->scheme != "http") return refuse("must be http or https");
  } else {
    if (address->scheme != "https") return refuse("must be an https address");
    if (address->port) return refuse("must not name a port");
  }
  if (paths == PathRule::None && !address->path.empty()) return refuse("must not have a path");
  return {};
}

}  // namespace

shell::Result<Deployment> parse_deployment(const shell::Json& settings) {
  shell::ObjectReader reader(settings, "deployment");
  Deployment deployment;
  deployment.download_site_url = reader.text("downloadSiteUrl");
  deployment.updater_pubkey = reader.text("updaterPubkey");
  deployment.cloud_database_url = reader.text("cloudDatabaseUrl");
  deployment.cloud_client_key = reader.text("cloudClientKey");
  deployment.backend_api_base = reader.text("backendApiBase");
  // The flag is optional, so the reader is asked for it only when it is present; without it the
  // strict address rules hold.
  if (settings.is_object() && settings.contains("loopbackTesting")) {
    deployment.loopback_testing = reader.flag("loopbackTesting");
  }
  if (auto read = reader.finish(); !read) return std::unexpected(read.error());

  bool loopback = deployment.loopback_testing;
  if (auto ok = check_address("downloadSiteUrl", deployment.download_site_url, PathRule::None, loopback); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto ok = check_address("cloudDatabaseUrl", deployment.cloud_database_url, PathRule::Any, loopback); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto ok = check_address("backendApiBase", deployment.backend_api_base, PathRule::Any, loopback); !ok) {
    return std::unexpected(ok.error());
  }
  if (deployment.cloud_client_key.empty()) return shell::fail("cloudClientKey: must not be empty");
  if (auto ok = check_updater_pubkey(deployment.updater_pubkey); !ok) return std::unexpected(ok.error());
  return deployment;
}

// The returned view points into `deployment` and must not outlive it. "loopbackTesting" has no
// entry here and gives nothing, like an unknown key.
std::optional<std::string_view> deployment_setting(const Deployment& deployment, std::string_view key) {
  if (key == "downloadSiteUrl") return deployment.download_site_url;
  if (key == "updaterPubkey") return deployment.updater_pubkey;
  if (key == "cloudDatabaseUrl") return deployment.cloud_database_url;
  if (key == "cloudClientKey") return deployment.cloud_client_key;
  if (key == "backendApiBase") return deployment.backend_api_base;
  return std::nullopt;
}

}  // namespace config
