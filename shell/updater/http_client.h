// The update service's two kinds of transfer over libcurl: the small manifest, read whole
// under one time limit, and the download, streamed in pieces and ended when it stalls.
// Certificates and host names are always verified (libcurl's defaults, set explicitly).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace shell::updater {

/// Which addresses the updater may fetch: https ones; in a loopback test deployment also
/// http on 127.0.0.1 or localhost, which the in-process test servers listen on.
struct AddressRules {
  bool loopback_testing = false;
};

/// Whether `url` is an address the rules admit (read with libcurl's URL parser).
Status check_update_address(std::string_view url, AddressRules rules);

/// Reads the body of a 200 answer whole. `limit` bounds the whole exchange, connecting included.
Result<std::string> fetch_text(const std::string& url, AddressRules rules, std::chrono::milliseconds limit);

struct DownloadLimits {
  /// Bounds connecting (name lookup, TCP and TLS).
  std::chrono::milliseconds connect{15'000};
  /// The download fails once no byte has arrived for this long, waiting for the answer
  /// included; a slow but moving download is never cut off.
  std::chrono::milliseconds stall{30'000};
};

struct DownloadCallbacks {
  /// Once, before the first piece (or at the end of an empty body): the announced length, if any.
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  /// Each piece as it arrives; an error ends the download with that error.
  std::function<Status(std::string_view piece)> piece;
};

/// Streams the body of a 200 answer through the callbacks. A body shorter than its
/// Content-Length, a stall and an error status are failures.
Status download(const std::string& url, AddressRules rules, DownloadLimits limits, const DownloadCallbacks& callbacks);

}  // namespace shell::updater
