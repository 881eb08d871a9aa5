// The one form in which a path reaches a scope check: absolute, without "." or "..", every
// existing symbolic link resolved. Checking any other form would let a link or a ".." lead the
// operation somewhere the check never looked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/error.h"

namespace shell {

/// Whether the last component of a path is resolved when it is a symbolic link.
enum class FinalComponent {
  /// Operations on what the path names (read, write, list, make a folder).
  Follow,
  /// Operations on the entry itself, a link included (lstat, remove, rename, exists).
  Keep,
};

/// The canonical form of an absolute path. Refuses an empty or relative path, a NUL character
/// and any ".." component; drops "." and repeated "/". Every existing component that is a
/// symbolic link is replaced by its target, as realpath(3) would do; components below the first
/// one that does not exist are appended unchanged, so the path of something about to be created
/// is its real folder followed by the new names. A dangling link is followed to the path it
/// names (with Keep, only when it is not the last component).
/// Fails with errno ELOOP after 40 links, as the kernel does.
Result<std::string> canonicalize(std::string_view path, FinalComponent mode);

/// The real path of an existing entry, every link resolved, as realpath(3) gives it; none when
/// the path is relative or the entry cannot be reached. A relative path is refused because the
/// program's working folder means nothing to the page that sent it.
std::optional<std::string> existing_canonical(std::string_view path);

/// The canonical form of the entry when there is one, else the text exactly as given.
std::string canonical_or_given(std::string_view text);

}  // namespace shell
