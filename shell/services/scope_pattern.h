// The glob patterns of the permission scopes, matched as pure functions.
#pragma once

#include <string>
#include <string_view>

namespace shell {

/// Whether an absolute path matches a path pattern. Both are split into components on "/"
/// only ("\" is an ordinary character of Linux file names, so it is not a separator here).
/// A pattern component "**" stands for any number of components, none included; "*" for any
/// text inside one component, "?" for one character, and "\" makes the next character
/// literal. Any other character, "[" and "{" included, stands for itself. Comparison keeps
/// letter case. An empty pattern or path matches nothing, and so does a pattern ending in a
/// lone "\".
bool path_pattern_matches(std::string_view pattern, std::string_view path);

/// The pattern that matches exactly this text: every glob metacharacter (* ? [ ] { } \) is
/// preceded by "\". Folder names the user picks go through this, so "a*b" grants only "a*b".
std::string escape_pattern(std::string_view literal);

/// The pattern with a leading "$HOME" (the whole pattern, or followed by "/") replaced by the
/// escaped home folder; any other pattern unchanged.
std::string expand_home(std::string_view pattern, std::string_view home);

/// The folder a path pattern's matches all lie in or are: its components up to the first that
/// holds a wildcard ("*" or "?", not escaped), unescaped; "/" when the first one does. For a
/// pattern without wildcards, the path it names. `has_wildcard` tells which of the two it was.
struct PatternRoot {
  std::string folder;
  bool has_wildcard = false;
};
PatternRoot pattern_root(std::string_view pattern);

/// Whether an address matches an address pattern "scheme://rest". The schemes must be equal
/// (ignoring case, as schemes do) and the address must go on with "//"; the rest is a glob in
/// which "*" stands for any text, "/" included, so "https://*" admits every https address.
bool url_pattern_matches(std::string_view pattern, std::string_view url);

/// Whether a path is absolute and in canonical form as far as its text shows: it begins with
/// "/", has no empty, "." or ".." component and no trailing "/" (except "/" itself), and no NUL.
bool is_canonical_absolute_path(std::string_view path);

}  // namespace shell
