// How the window registry and the recycle bin compare note paths: by their components, split on
// "/" only (a "\" is an ordinary character of a Linux file name), with letter case, and through
// the canonical form the file system gives an existing entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

/// An absolute path is one that begins with "/".
bool is_absolute_path(std::string_view path);

/// The components of a path: "/" first for an absolute path, then every name. Empty components
/// (repeated or trailing "/") and "." do not count, except a leading "." of a relative path.
std::vector<std::string_view> path_components(std::string_view path);

/// Whether two paths have the same components, byte for byte.
bool same_path(std::string_view a, std::string_view b);

/// Whether `path` lies strictly inside `folder`: the folder's components lead the path's, and
/// the path is not the folder itself.
bool strictly_inside(std::string_view path, std::string_view folder);

/// Whether `path` is `folder` or lies inside it.
bool inside_or_same(std::string_view path, std::string_view folder);

/// The path of the folder that holds `path` (its components but the last), or none for "/"
/// and for a relative path of one component.
std::optional<std::string> parent_path(std::string_view path);

/// The real path of an existing entry, every link resolved, as realpath(3) gives it; none when
/// the path is relative or the entry cannot be reached. A relative path is refused because the
/// program's working folder means nothing to the page that sent it.
std::optional<std::string> existing_canonical(std::string_view path);

/// The canonical form of the entry when there is one, else the text exactly as given.
std::string canonical_or_given(std::string_view text);

}  // namespace tessaro
