// The content security policy the page is served under.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/config/deployment.h"
#include "shell/core/error.h"
#include "shell/core/json.h"

namespace config {

/// Which program a policy is for. Only the development build (TESSARO_DEV_SERVER) loads its page
/// from the development server; any other build must not let a page script reach whatever
/// listens on that server's port.
enum class PolicyBuild { release, development };

/// The kind of this build of the program.
PolicyBuild this_build();

/// Renders the directive list of app.json ("security" / "csp": objects with "directive" and
/// "sources"): directives joined by "; ", each its name and sources joined by " ". A source
/// "{origin:KEY}" becomes the scheme and host (and port, in loopback test builds) of the
/// deployment address KEY; "{realtime:KEY}" the same with the websocket scheme (wss for https);
/// "{devServer:SOURCE}" is SOURCE in the development build and nothing in a release. A directive
/// left without sources is refused.
shell::Result<std::string> render_security_policy(const shell::Json& directives, const Deployment& deployment,
                                                  PolicyBuild build = this_build());

/// The built-in policy for this deployment and this build. It never fails open: should the
/// built-in directive list not render (build_app_config reports why), the answer is
/// "default-src 'none'".
std::string content_security_policy(const Deployment& deployment);

/// The policy with the given source expressions ("'sha256-…'") appended to script-src, as the
/// shell serves it with each HTML page so its own injected scripts run. A policy without
/// script-src is returned as it is: adding the directive would drop the 'self' it inherits
/// from default-src. Browsers ignore 'unsafe-inline' in a script-src that lists a hash.
std::string with_script_hashes(std::string_view policy, const std::vector<std::string>& hash_sources);

}  // namespace config
