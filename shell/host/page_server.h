// Answers the web view's requests for the page's own files under the custom scheme.
#pragma once

#include <string>

#include "shell/assets/asset_table.h"

// As WebKit's own header declares it (see host_window.h).
// NOLINTNEXTLINE(bugprone-reserved-identifier)
using WebKitURISchemeRequest = struct _WebKitURISchemeRequest;

namespace shell {

class PageServer {
 public:
  PageServer(const PageAssets& assets, std::string base_policy)
      : assets_(assets), base_policy_(std::move(base_policy)) {}
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  /// The WebKitURISchemeRequestCallback of the scheme.
  static void on_request(WebKitURISchemeRequest* request, void* self);

 private:
  void serve(WebKitURISchemeRequest* request);

  const PageAssets& assets_;
  std::string base_policy_;
};

}  // namespace shell
