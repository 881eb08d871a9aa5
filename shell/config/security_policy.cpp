/*
 * Builds the content security policy text from the directive list embedded in app.json.
 * content_security_policy parses that JSON, hands the list to render_security_policy and turns a
 * failure at any step into kDenyAll. The renderer resolves each source through expand_source,
 * using the deployment settings and the build kind, and stops at the first error.
 * with_script_hashes works on finished text and depends on the "; " and single-space separators
 * that the renderer writes.
 */
#include "shell/config/security_policy.h"

#include <optional>

#include "shell/config/embedded_data.h"
#include "shell/config/web_address.h"
#include "shell/core/json_reader.h"
#include "shell/core/strict_json.h"

namespace config {
namespace {

constexpr std::string_view kDenyAll = "default-src 'none'";

bool valid_directive_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!(c >= 'a' && c <= 'z') && c != '-') return false;
  }
  return true;
}

// A source may not carry the characters that separate sources or directives.
bool valid_source(std::string_view source) {
  if (source.empty()) return false;
  for (char c : source) {
    if (c <= ' ' || c == ';' || c == ',' || c == 0x7f) return false;
  }
  return true;
}

// A source as this build lists it: none for a development source outside the development build.
shell::Result<std::optional<std::string>> expand_source(std::string_view source, const Deployment& deployment,
                                                        PolicyBuild build) {
  // Text that does not begin with '{' is passed on unchecked; render_security_policy runs
  // valid_source on whatever comes back.
  if (!source.starts_with('{')) return std::string(source);
  auto refuse = [&] { return shell::fail("security policy: unknown placeholder " + std::string(source)); };
  if (!source.ends_with('}')) return refuse();
  // Both braces are present by now, so there are at least two characters and the subtraction
  // cannot wrap.
  std::string_view inner = source.substr(1, source.size() - 2);
  std::size_t colon = inner.find(':');
  if (colon == std::string_view::npos) return refuse();
  std::string_view form = inner.substr(0, colon);
  std::string_view key = inner.substr(colon + 1);
  if (form == "devServer") {
    // Checked in every build, so that a release build catches what the development build would serve.
    if (!valid_source(key)) return shell::fail("security policy: bad source \"" + std::string(key) + "\"");
    if (build != PolicyBuild::development) return std::nullopt;
    return std::string(key);
  }
  // Refused by name before the lookup, so the values of these two settings can reach neither the
  // policy nor the parse error, which quotes the text it was given.
  if (key == "updaterPubkey" || key == "cloudClientKey") return refuse();
  auto value = deployment_setting(deployment, key);
  if (!value) return refuse();
  auto address = parse_web_address(*value);
  if (!address) return shell::fail("security policy: " + std::string(key) + ": " + address.error().message);
  if (form == "origin") return origin_of(*address);
  if (form == "realtime") {
    address->scheme = address->scheme == "https" ? "wss" : "ws";
    return origin_of(*address);
  }
  return refuse();
}

}  // namespace

PolicyBuild this_build() {
#ifdef TESSARO_DEV_SERVER
  // The kind is fixed at compile time and serves as the default argument of
  // render_security_policy; a caller can still pass the other kind to render for it.
  return PolicyBuild::development;
#else
  return PolicyBuild::release;
#endif
}

shell::Result<std::string> render_security_policy(const shell::Json& directives, const Deployment& deployment,
                                                  PolicyBuild build) {
  if (!directives.is_array() || directives.empty()) {
    return shell::fail("security policy: the directives must be a non-empty list");
  }
  std::string policy;
  for (std::size_t i = 0; i < directives.size(); ++i) {
    shell::ObjectReader reader(directives[i], "security policy: directive " + std::to_string(i));
    std::string name = reader.text("directive");
    std::vector<std::string> sources = reader.texts("sources");
    // A problem noted on the reader does not stop the function by itself; it surfaces at finish(),
    // so name and sources must not be used before that check.
    if (!valid_directive_name(name)) reader.fail("bad directive name");
    if (sources.empty()) reader.fail("has no sources");
    if (auto read = reader.finish(); !read) return std::unexpected(read.error());

    std::string directive = name;
    for (const std::string& source : sources) {
      auto expanded = expand_source(source, deployment, build);
      if (!expanded) return std::unexpected(expanded.error());
      // An empty optional means the source does not belong to this build; it is skipped without
      // being an error.
      if (!*expanded) continue;
      // Applied after expansion because plain sources arrive unchecked: a space or ';' inside one
      // would otherwise start another source or directive.
      if (!valid_source(**expanded)) return shell::fail("security policy: bad source \"" + **expanded + "\"");
      directive += ' ';
      directive += **expanded;
    }
    // A directive without sources would allow nothing: a list meant for another build.
    if (directive == name) return shell::fail("security policy: " + name + " has no sources in this build");
    if (!policy.empty()) policy += "; ";
    policy += directive;
  }
  return policy;
}

std::string content_security_policy(const Deployment& deployment) {
  auto app = shell::parse_strict_json(embedded::app_json(), "app.json");
  if (!app || !app->is_object()) return std::string(kDenyAll);
  // The order matters: find is used only once is_object has confirmed the value. Whether "csp" is
  // a usable list is left to render_security_policy.
  auto security = app->find("security");
  if (security == app->end() || !security->is_object()) return std::string(kDenyAll);
  auto directives = security->find("csp");
  if (directives == security->end()) return std::string(kDenyAll);
  auto policy = render_security_policy(*directives, deployment);
  return policy ? *policy : std::string(kDenyAll);
}

std::string with_script_hashes(std::string_view policy, const std::vector<std::string>& hash_sources) {
  std::string result;
  std::size_t start = 0;
  // After the last directive end equals the size, so start moves two past it and the loop ends. An
  // empty policy takes one pass and gives an empty result.
  while (start <= policy.size()) {
    std::size_t end = policy.find("; ", start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view directive = policy.substr(start, end - start);
    if (start > 0) result += "; ";
    result += directive;
    // The trailing space in the second test keeps longer names such as "script-src-elem" from
    // matching; the first test covers a directive with no sources.
    if (directive == "script-src" || directive.starts_with("script-src ")) {
      for (const std::string& source : hash_sources) {
        result += ' ';
        result += source;
      }
    }
    start = end + 2;
  }
  return result;
}

}  // namespace config
