// Opening entries through a held folder instead of by their whole name, so that a folder
// swapped for a link after a path was checked cannot lead the operation anywhere else: the
// lookup either stays below the folder it started from or fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"
#include "shell/core/file_descriptor.h"

namespace shell {

/// Opens the canonical absolute folder `folder` by that very text: any link met on the way fails
/// the open with ELOOP, so the descriptor is the folder the text named when it was checked.
/// With `path_only` the descriptor serves only as the base of *at calls (O_PATH).
Result<UniqueFd> open_folder_exactly(const std::string& folder, bool path_only = true);

/// openat2(base, relative, flags | O_CLOEXEC, mode) resolved beneath `base`: an absolute link, a
/// ".." above it or a link leading out of it fails with EXDEV, a /proc magic link with ELOOP.
/// An empty `relative` opens `base` itself again. With `follow_last` false a link as the last
/// component fails with ELOOP (O_NOFOLLOW), or is opened itself with O_PATH.
Result<UniqueFd> open_beneath(int base, std::string_view relative, int flags, bool follow_last = true,
                              unsigned mode = 0);

/// An open folder and one name in it: where an operation on the entry itself (remove, rename,
/// stat, create) takes place with the *at calls.
struct HeldEntry {
  UniqueFd folder;
  std::string name;
};

/// The entry at the canonical `path`, reached through the canonical folder `root` (the path
/// itself or one of its ancestors): its parent is opened beneath `root`, or, when the path is the
/// root, by its own text as open_folder_exactly does. The root "/" is held as "/" with name ".".
/// The folder descriptor can be read and synced (not O_PATH).
Result<HeldEntry> hold_entry(const std::string& root, const std::string& path);

/// `path` relative to `root` ("" for the root itself); none when it does not lie there.
std::optional<std::string> relative_below(std::string_view root, std::string_view path);

}  // namespace shell
