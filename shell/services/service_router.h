// Routes "plugin:<service>|<command>" calls through the permission table to the services.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "shell/config/permissions.h"
#include "shell/services/shell_service.h"

namespace shell {

/// Splits "plugin:fs|read_file" into {"fs", "read_file"}; nothing for any other form.
std::optional<std::pair<std::string_view, std::string_view>> split_service_key(std::string_view key);

class ServiceRouter {
 public:
  explicit ServiceRouter(const config::PermissionTable& permissions) : permissions_(permissions) {}

  /// Adds a service; a second service of the same name is refused.
  Status add(std::unique_ptr<ShellService> service);
  const std::vector<std::unique_ptr<ShellService>>& services() const { return services_; }

  /// Checks the calling window's permission and hands the call to its service, or refuses it.
  void route(CommandRequest request) const;

 private:
  const config::PermissionTable& permissions_;
  std::vector<std::unique_ptr<ShellService>> services_;
};

}  // namespace shell
