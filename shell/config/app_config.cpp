/*
 * Turns the configuration texts into one checked AppConfig, or into the first error met. build
 * parses all sources, then fills the configuration section by section, each section returning
 * early on a fault. The deployment settings have to be in place before the security policy and the
 * update settings, because both are made from them. The permission table is resolved last, from
 * the vocabulary and the capabilities alone. build_app_config wraps these steps so that a thrown
 * exception also comes out as an error value.
 */
#include "shell/config/app_config.h"

#include <algorithm>

#include <exception>
#include <utility>

#include "shell/config/embedded_data.h"
#include "shell/config/web_address.h"
#include "shell/core/json_reader.h"
#include "shell/core/strict_json.h"

namespace config {
namespace {

using shell::Json;

// MAJOR.MINOR.PATCH of decimal numbers without leading zeros (semantic versioning 2.0.0,
// core part; the program's version has no pre-release or build suffix).
bool valid_version(std::string_view version) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = version.find('.', start);
    std::string_view part = version.substr(start, end == std::string_view::npos ? end : end - start);
    // A lone "0" passes but "01" does not. The empty part catches an empty version, "1..2" and a
    // trailing dot.
    if (part.empty() || (part.size() > 1 && part.front() == '0')) return false;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    ++parts;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts == 3;
}

// Replaces each "{key}" of a deployment setting in the strings of a JSON template.
shell::Result<Json> fill_template(const Json& value, const Deployment& deployment) {
  // Iterating over an object visits its values, so placeholders in member names stay as they are.
  // The work is done on a copy; the template itself is not changed.
  if (value.is_object() || value.is_array()) {
    Json filled = value;
    for (auto& item : filled) {
      auto replaced = fill_template(item, deployment);
      if (!replaced) return replaced;
      item = std::move(*replaced);
    }
    return filled;
  }
  if (!value.is_string()) return value;
  const std::string& text = value.get_ref<const std::string&>();
  std::string result;
  std::size_t position = 0;
  while (position < text.size()) {
    // Example: in "a{cloudClientKey}b" open is 1 and close is 16, so the 14 characters between
    // them are the key and the search goes on at 17. With the setting "k" the result is "akb". An
    // inserted setting is not searched for further placeholders, and a "}" with no "{" before it
    // is copied as plain text.
    std::size_t open = text.find('{', position);
    if (open == std::string::npos) {
      result.append(text, position);
      break;
    }
    std::size_t close = text.find('}', open);
    if (close == std::string::npos) return shell::fail("app.json: unclosed placeholder in \"" + text + "\"");
    // Only the keys that deployment_setting knows can be placeholders, so "{}" and
    // "{loopbackTesting}" end here as errors.
    auto setting = deployment_setting(deployment, std::string_view(text).substr(open + 1, close - open - 1));
    if (!setting) return shell::fail("app.json: unknown placeholder in \"" + text + "\"");
    result.append(text, position, open - position);
    result.append(*setting);
    position = close + 1;
  }
  return Json(std::move(result));
}

shell::Result<Json> read_updater(const Json& plugins, const Deployment& deployment) {
  // The update service is the only one with settings of its own.
  shell::ObjectReader reader(plugins, "app.json: plugins");
  const Json& updater = reader.object("updater");
  if (auto read = reader.finish(); !read) return std::unexpected(read.error());

  shell::ObjectReader settings(updater, "app.json: plugins.updater");
  std::vector<std::string> endpoints = settings.texts("endpoints");
  // The value is not needed at this point; it leaves the function as part of the filled object.
  settings.text("pubkey");
  if (endpoints.empty()) settings.fail("needs an endpoint");
  if (auto read = settings.finish(); !read) return std::unexpected(read.error());

  // Placeholders go in before the endpoints are parsed as addresses, because an endpoint that
  // begins with one is not an address until then.
  auto filled = fill_template(updater, deployment);
  if (!filled) return filled;
  for (const Json& endpoint : (*filled)["endpoints"]) {
    if (auto address = parse_web_address(endpoint.get<std::string>()); !address) {
      return shell::fail("app.json: plugins.updater: " + address.error().message);
    }
  }
  return filled;
}

shell::Result<AppConfig> build(const ConfigSources& sources) {
  // All sources are parsed before any of them is interpreted, so a syntax error in a capability
  // file is reported ahead of a wrong deployment setting.
  auto app = shell::parse_strict_json(sources.app, "app.json");
  if (!app) return std::unexpected(app.error());
  auto deployment_json = shell::parse_strict_json(sources.deployment, "deployment file");
  if (!deployment_json) return std::unexpected(deployment_json.error());
  auto vocabulary = shell::parse_strict_json(sources.permissions, "permissions.json");
  if (!vocabulary) return std::unexpected(vocabulary.error());
  std::vector<Json> capabilities;
  for (std::string_view text : sources.capabilities) {
    auto capability = shell::parse_strict_json(text, "capability file");
    if (!capability) return std::unexpected(capability.error());
    capabilities.push_back(std::move(*capability));
  }

  AppConfig config;
  auto deployment = parse_deployment(*deployment_json);
  if (!deployment) return std::unexpected(deployment.error());
  config.deployment = std::move(*deployment);

  shell::ObjectReader reader(*app, "app.json");
  config.product_name = reader.text("productName");
  config.version = reader.text("version");
  config.identifier = reader.text("identifier");
  config.package_name = reader.text("packageName");
  config.authors = reader.text("authors");
  config.description = reader.text("description");
  const Json& build_settings = reader.object("build");
  const Json& windows = reader.array("windows");
  const Json& security = reader.object("security");
  const Json& bundle = reader.object("bundle");
  const Json& plugins = reader.object("plugins");
  // reader.fail does not leave the function; the fault comes out at finish(), so such checks have
  // to stand before that call.
  if (!valid_version(config.version)) reader.fail("\"version\" must be MAJOR.MINOR.PATCH");
  if (config.product_name.empty() || config.identifier.empty()) reader.fail("the identity is incomplete");
  if (auto read = reader.finish(); !read) return std::unexpected(read.error());

  shell::ObjectReader build_reader(build_settings, "app.json: build");
  config.dev_url = build_reader.text("devUrl");
  // The setting is checked here but has no place in AppConfig.
  if (build_reader.text("frontendDist").empty()) build_reader.fail("\"frontendDist\" must not be empty");
  if (auto read = build_reader.finish(); !read) return std::unexpected(read.error());
  // The parsed address serves only as a check; dev_url keeps the text as it was written.
  if (auto address = parse_web_address(config.dev_url); !address) {
    return shell::fail("app.json: build.devUrl: " + address.error().message);
  }

  shell::ObjectReader bundle_reader(bundle, "app.json: bundle");
  config.icons = bundle_reader.texts("icons");
  if (auto read = bundle_reader.finish(); !read) return std::unexpected(read.error());
  for (const std::string& icon : config.icons) {
    // Skipped icons still stand in config.icons, so positions in the two lists differ: with
    // "a.icns" and "b.png", the bytes of icons[1] are window_icons[0].
    if (!icon.ends_with(".png")) continue;  // .icns and .ico serve other systems
    auto image = std::find_if(sources.images.begin(), sources.images.end(),
                              [&](const auto& entry) { return entry.first == icon; });
    if (image == sources.images.end()) return shell::fail("app.json: bundle.icons: \"" + icon + "\" is not embedded");
    // This is a view, not a copy, so the image bytes behind the sources have to outlive the
    // configuration.
    config.window_icons.push_back(image->second);
  }

  auto window_list = read_windows(windows);
  if (!window_list) return std::unexpected(window_list.error());
  config.windows = std::move(*window_list);

  shell::ObjectReader security_reader(security, "app.json: security");
  const Json& directives = security_reader.array("csp");
  if (auto read = security_reader.finish(); !read) return std::unexpected(read.error());
  // Reads config.deployment, so it cannot move above the step that fills it.
  auto policy = render_security_policy(directives, config.deployment);
  if (!policy) return std::unexpected(policy.error());
  config.security_policy = std::move(*policy);

  auto updater = read_updater(plugins, config.deployment);
  if (!updater) return std::unexpected(updater.error());
  config.updater = std::move(*updater);

  auto permissions = PermissionTable::resolve(*vocabulary, capabilities);
  if (!permissions) return std::unexpected(permissions.error());
  config.permissions = std::move(*permissions);
  return config;
}

}  // namespace

ConfigSources embedded_sources() {
  // The braces follow the member order of ConfigSources, with permissions before deployment. Both
  // are string views, so swapping them would still compile and fail only when the configuration is
  // built.
  ConfigSources sources{embedded::app_json(), embedded::permissions_json(), embedded::deployment_json(), {}};
  for (const embedded::EmbeddedFile& file : embedded::capability_files()) sources.capabilities.push_back(file.text);
  for (const embedded::EmbeddedFile& file : embedded::image_files()) sources.images.emplace_back(file.name, file.text);
  return sources;
}

shell::Result<AppConfig> build_app_config(const ConfigSources& sources) {
  // The checker reads JSON only through type-checked accessors; this boundary still turns an
  // unforeseen library exception (or running out of memory) into a start-up error.
  try {
    return build(sources);
  } catch (const std::exception& failure) {
    return shell::fail(std::string("configuration: ") + failure.what());
  }
}

shell::Result<AppConfig> build_app_config() { return build_app_config(embedded_sources()); }

}  // namespace config
