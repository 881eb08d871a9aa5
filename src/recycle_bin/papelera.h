// The notes folder's two guards: granting the page its notes folder, and sending one note or
// folder of it to the recycle bin after checking that it really lies in that folder. Nothing is
// ever deleted for good, and a refused or failed request changes nothing.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/command_request.h"
#include "shell/core/error.h"
#include "src/recycle_bin/notes_folder_grant.h"

namespace tessaro {

/// The one answer of the recycle bin to every refusal and every error.
inline constexpr std::string_view kNotRecycled = "No se pudo mandar a la Papelera. No se borró nada.";

/// Whether the last name's extension (after its last ".", a leading dot alone not counting) is
/// md, markdown or txt in any ASCII letter case.
bool has_note_extension(std::string_view path);

/// The blocking work of editor_trash_entry. Without a bound folder, `root` must also be,
/// canonically, a notes folder granted in this run.
std::expected<void, std::string> recycle_entry(std::string_view path, std::string_view root,
                                               const std::optional<std::string>& bound_folder,
                                               const GrantedNotesFolders& granted);

/// Main thread: `path`. The first grant of a folder in a run also removes the old leftovers of
/// interrupted writes everywhere below it, on the blocking pool (fs_ops::remove_old_leftovers_below).
void editor_notes_folder_allow(shell::CommandRequest& request);

/// A task: `path`, then `root`; the checks and the move run on the blocking pool.
void editor_trash_entry(shell::CommandRequest& request);

}  // namespace tessaro
