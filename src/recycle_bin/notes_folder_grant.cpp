#include "src/recycle_bin/notes_folder_grant.h"

#include <sys/stat.h>

#include <algorithm>

#include "shell/core/path.h"
#include "shell/os/canonical_path.h"
#include "shell/os/known_folders.h"

namespace tessaro {
namespace {

std::unexpected<std::string> refuse(std::string_view sentence) { return std::unexpected(std::string(sentence)); }

bool has_parent_step(std::string_view path) {
  auto parts = shell::path_components(path);
  return std::find(parts.begin(), parts.end(), "..") != parts.end();
}

bool is_folder(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool GrantedNotesFolders::add(std::string canonical_folder) {
  std::lock_guard lock(mutex_);
  if (std::any_of(folders_.begin(), folders_.end(),
                  [&](const std::string& folder) { return shell::same_path(folder, canonical_folder); })) {
    return false;
  }
  folders_.push_back(std::move(canonical_folder));
  return true;
}

bool GrantedNotesFolders::holds(std::string_view canonical_folder) const {
  std::lock_guard lock(mutex_);
  return std::any_of(folders_.begin(), folders_.end(),
                     [&](const std::string& folder) { return shell::same_path(folder, canonical_folder); });
}

std::expected<NotesFolderGrant, std::string> allow_notes_folder(std::string_view path, shell::FileScopes& scopes,
                                                                GrantedNotesFolders& granted) {
  auto home = shell::home_folder();
  if (!home) return refuse(kOutsideHome);
  // A ".." is refused even where it would resolve inside the home folder: the file service
  // refuses every path that holds one, so the page could not list a folder spelled so.
  if (!shell::is_absolute_path(path) || has_parent_step(path)) return refuse(kNotesFolderNotFound);
  auto canonical = shell::existing_canonical(path);
  if (!canonical || !is_folder(*canonical)) return refuse(kNotesFolderNotFound);
  auto canonical_home = shell::existing_canonical(*home);
  if (!canonical_home) return refuse(kOutsideHome);
  // The canonical form decides, so a link in the home folder cannot grant what it points to.
  if (!shell::inside_or_same(*canonical, *canonical_home)) return refuse(kOutsideHome);

  // The scope takes only canonical texts: a form sent with "//", "/./" or a trailing "/" is
  // passed over, since the file service checks canonical paths and that pattern could never
  // match one. The canonical form must be taken.
  scopes.allow_tree(path);
  scopes.allow_tree(*canonical);
  if (!scopes.app_scope_admits(*canonical)) return refuse(kNotesFolderNotFound);
  bool first = granted.add(*canonical);
  return NotesFolderGrant{std::move(*canonical), first};
}

}  // namespace tessaro
