// The release manifest the download site publishes at /downloads/updater/latest.json:
//
//   {
//     "version": "1.6.17",
//     "notes": "what changed",                       (optional)
//     "pub_date": "2025-04-02T10:00:00Z",            (optional)
//     "platforms": {
//       "linux-x86_64": {"signature": "<base64 of the .minisig file>", "url": "https://..."}
//     }
//   }
//
// Other platforms' entries and other members are passed over, so the site can serve every
// system from one file and grow it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"
#include "shell/updater/semver.h"

namespace shell::updater {

#if defined(__x86_64__)
/// This build's key in "platforms".
inline constexpr std::string_view kPlatformKey = "linux-x86_64";
#else
#error "the update manifest has no platform key for this processor"
#endif

/// The release as it concerns one platform.
struct ReleaseManifest {
  std::string version;
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
};

/// Reads a manifest strictly: a document that does not parse or names a key twice, a version
/// that is not a semantic version, a member of the wrong type, or no entry for `platform` is
/// refused.
Result<ReleaseManifest> parse_manifest(std::string_view text, std::string_view platform = kPlatformKey);

}  // namespace shell::updater
