// Granting the page its notes folder: a real folder inside the home folder, added to the file
// service's application-wide scope and remembered, so that the recycle bin takes entries only
// from a folder granted here.
#pragma once

#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/services/file_scopes.h"

namespace tessaro {

inline constexpr std::string_view kOutsideHome = "La carpeta de notas tiene que estar dentro de tu carpeta personal.";
inline constexpr std::string_view kNotesFolderNotFound = "No encuentro la carpeta de notas.";

/// The canonical notes folders granted in this run. It only grows. Safe from any thread.
class GrantedNotesFolders {
 public:
  GrantedNotesFolders() = default;
  GrantedNotesFolders(const GrantedNotesFolders&) = delete;
  GrantedNotesFolders& operator=(const GrantedNotesFolders&) = delete;
  GrantedNotesFolders(GrantedNotesFolders&&) = delete;
  GrantedNotesFolders& operator=(GrantedNotesFolders&&) = delete;

  /// Answers whether the folder is new here (not granted before in this run).
  bool add(std::string canonical_folder);
  /// Whether this canonical folder was granted (compared by components).
  bool holds(std::string_view canonical_folder) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> folders_;  // guarded by mutex_
};

/// A granted notes folder.
struct NotesFolderGrant {
  std::string canonical_folder;
  /// The first grant of this folder in this run.
  bool first = false;
};

/// The work of editor_notes_folder_allow: checks that `path` is an absolute path without ".."
/// naming an existing folder whose canonical form lies in the canonical home folder (the home
/// folder itself included), then adds the path as sent and its canonical form, each with all
/// below it, to the application-wide scope and records the canonical form as granted.
/// Answers kOutsideHome when the home folder is unknown or the folder lies outside it, and
/// kNotesFolderNotFound for every other refusal.
std::expected<NotesFolderGrant, std::string> allow_notes_folder(std::string_view path, shell::FileScopes& scopes,
                                                                GrantedNotesFolders& granted);

}  // namespace tessaro
