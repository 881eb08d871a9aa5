#include "shell/services/opener_scope.h"

#include "shell/services/scope_pattern.h"

namespace shell {

bool opener_admits_path(const config::CommandGrant& grant, std::string_view canonical_path, std::string_view home) {
  for (const auto& pattern : grant.scope) {
    if (path_pattern_matches(expand_home(pattern, home), canonical_path)) return true;
  }
  return false;
}

bool opener_admits_url(const config::CommandGrant& grant, std::string_view url) {
  for (const auto& pattern : grant.scope) {
    if (url_pattern_matches(pattern, url)) return true;
  }
  return false;
}

}  // namespace shell
