// The recycle bin as the freedesktop.org Trash specification (1.0) describes the home trash:
// $XDG_DATA_HOME/Trash with files/ for the trashed entries and info/ for one NAME.trashinfo per
// entry. The entry is moved whole with one rename, a link as the link; it is never copied, and
// a failed step leaves the entry where it was and no info file behind.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace shell {

/// $XDG_DATA_HOME/Trash (XDG_DATA_HOME defaulting to ~/.local/share), read from the environment
/// on every call.
Result<std::string> home_trash_folder();

/// A path as the Path key stores it: every byte other than "/" and the characters RFC 2396
/// section 2 leaves unreserved (letters, digits and -_.!~*'()) written as %XX.
std::string escape_trash_path(std::string_view path);

/// The info file of an entry trashed from `original_path` at `when`: the [Trash Info] group
/// with Path (escaped) and DeletionDate in local time as YYYY-MM-DDThh:mm:ss.
std::string trash_info_text(std::string_view original_path, std::time_t when);

/// Moves the entry at the absolute path `entry` into the trash at `trash_folder`, creating the
/// trash's folders when missing. Claims a free NAME.trashinfo with O_CREAT|O_EXCL, writes it
/// fully, then renames the entry to files/NAME without replacing anything there; when the
/// rename fails (another file system included: EXDEV is an error here, never a copy) the info
/// file is removed again.
Status move_to_trash(const std::string& entry, const std::string& trash_folder);

}  // namespace shell
