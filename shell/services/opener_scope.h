// Which paths and addresses the opener may hand to the system for a window.
#pragma once

#include <string_view>

#include "config/permissions.h"

namespace shell {

/// A canonical path is admitted when a path pattern of the grant ("$HOME/**/*_files/**") matches it.
bool opener_admits_path(const config::CommandGrant& grant, std::string_view canonical_path, std::string_view home);

/// An address is admitted when a URL pattern of the grant ("https://*") matches it.
bool opener_admits_url(const config::CommandGrant& grant, std::string_view url);

}  // namespace shell
