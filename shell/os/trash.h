// The recycle bin as the freedesktop.org Trash specification (1.0) describes it: the home trash
// $XDG_DATA_HOME/Trash for entries on its file system, and for an entry on another one that
// volume's trash, $topdir/.Trash/$uid (when $topdir/.Trash is a real folder with the sticky bit)
// or else $topdir/.Trash-$uid; each with files/ for the trashed entries and info/ for one
// NAME.trashinfo per entry. The entry is moved whole with one rename, a link as the link; it is
// never copied, and a failed step leaves the entry where it was and no info file behind.
//
// This is our own code rather than GLib's g_file_trash: GLib caches the home and data folders
// for the whole process (the program reads $HOME and $XDG_DATA_HOME on every call), may hand the
// work to a desktop portal we do not control, and falls back to copying across file systems;
// here every failure must leave everything as it was and answer one sentence.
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

/// Moves the entry at the canonical path `entry` (its last name not followed: a link goes as the
/// link) into the trash of its file system, reaching it through the canonical folder `root` that
/// holds it (shell/os/beneath.h), so that a folder swapped for a link meanwhile fails the move.
/// The home trash `home_trash` takes it when the entry is on the file system the home trash is on
/// (or, while it does not exist yet, its nearest existing folder); then Path is the absolute
/// path. Otherwise the volume's trash at the entry's mount point $topdir takes it, created when
/// missing, and Path is relative to $topdir. The trash's folders are made 0700 when missing and
/// entered without following links. Claims a free NAME.trashinfo with O_CREAT|O_EXCL, writes it
/// fully, then renames the entry to files/NAME without replacing anything there; when the rename
/// fails (EXDEV included: never a copy) the info file is removed again.
Status move_to_trash(const std::string& root, const std::string& entry, const std::string& home_trash);

}  // namespace shell
