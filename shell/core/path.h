// Paths as text, split by the one rule every part of the native side uses:
//   - "/" is the only separator: "\" is an ordinary character of a Linux file name;
//   - an absolute path is one that begins with "/", and "/" is its first component;
//   - empty components (repeated or trailing "/") and "." do not count, except the leading "."
//     of a relative path, which says where that path starts;
//   - ".." is a component like any other: nothing here resolves it or looks at the disk;
//   - letter case counts, since Linux file names have case.
// Two paths are the same when their components are equal, byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// Whether the path begins with "/".
bool is_absolute_path(std::string_view path);

/// The components of a path by the rule above: "/" first for an absolute path, then every name.
std::vector<std::string_view> path_components(std::string_view path);

/// Whether two paths have the same components.
bool same_path(std::string_view a, std::string_view b);

/// Whether `path` lies strictly inside `folder`: the folder's components lead the path's, and
/// the path is not the folder itself.
bool strictly_inside(std::string_view path, std::string_view folder);

/// Whether `path` is `folder` or lies inside it.
bool inside_or_same(std::string_view path, std::string_view folder);

/// The path of the folder that holds `path` (its components but the last), or none for "/"
/// and for a relative path of one component.
std::optional<std::string> parent_path(std::string_view path);

}  // namespace shell
