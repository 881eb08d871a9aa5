#include "shell/services/opener_scope.h"

#include "shell/services/scope_pattern.h"

namespace shell {

bool opener_admits_path(const config::CommandGrant& grant, std::string_view canonical_path, const FileScopes& scopes) {
  return scopes.own_scope_admits(grant, canonical_path);
}

bool opener_admits_url(const config::CommandGrant& grant, std::string_view url) {
  for (const auto& pattern : grant.scope) {
    if (url_pattern_matches(pattern, url)) return true;
  }
  return false;
}

}  // namespace shell
