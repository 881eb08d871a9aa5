// Which paths and addresses the opener may hand to the system for a window.
#pragma once

#include <string_view>

#include "shell/config/permissions.h"
#include "shell/services/file_scopes.h"

namespace shell {

/// A canonical path is admitted when a path pattern of the grant ("$HOME/**/*_files/**") matches
/// it; the file service's application-wide scope plays no part here.
bool opener_admits_path(const config::CommandGrant& grant, std::string_view canonical_path, const FileScopes& scopes);

/// An address is admitted when a URL pattern of the grant ("https://*") matches it and it holds
/// no control character (below 32, or 127 to 159): the patterns' "*" takes any text, and a line
/// break or the like has no place in an address that a browser is handed.
bool opener_admits_url(const config::CommandGrant& grant, std::string_view url);

}  // namespace shell
