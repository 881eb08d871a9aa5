#include "src/recycle_bin/papelera.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "shell/core/app_handle.h"
#include "shell/core/path.h"
#include "shell/core/state_registry.h"
#include "shell/os/canonical_path.h"
#include "shell/os/known_folders.h"
#include "shell/os/trash.h"
#include "shell/runtime/task_runtime.h"
#include "shell/services/fs_ops.h"
#include "src/commands/arguments.h"
#include "src/commands/tasks.h"
#include "src/window_registry/ventanas.h"

namespace tessaro {
namespace {

using shell::CommandReply;
using shell::CommandRequest;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_folder(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string joined(const std::string& folder, std::string_view name) {
  return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

// The entry to recycle: `path` with its parent folder canonical and its last name as given (so
// a link is recycled as the link), when `root` is an existing folder that is not "/", lies
// strictly inside `home` when one is given, and holds the entry strictly inside it; and when
// the entry is a folder (not a link) or has a note extension.
std::optional<std::string> resolve_trash_target(std::string_view path, std::string_view root,
                                                const std::optional<std::string>& home) {
  auto canonical_root = shell::existing_canonical(root);
  if (!canonical_root || *canonical_root == "/" || !is_folder(*canonical_root)) return std::nullopt;
  if (home) {
    auto canonical_home = shell::existing_canonical(*home);
    if (!canonical_home || !shell::strictly_inside(*canonical_root, *canonical_home)) return std::nullopt;
  }

  auto parts = shell::path_components(path);
  if (parts.size() < 2 || parts.back() == "..") return std::nullopt;
  auto parent = shell::parent_path(path);
  auto canonical_parent = parent ? shell::existing_canonical(*parent) : std::nullopt;
  if (!canonical_parent) return std::nullopt;
  // The last name stays as given: a link is recycled as the link, never what it points to.
  std::string target = joined(*canonical_parent, parts.back());
  if (!shell::strictly_inside(target, *canonical_root)) return std::nullopt;

  struct stat own{};
  if (::lstat(target.c_str(), &own) != 0) return std::nullopt;
  if (S_ISDIR(own.st_mode) || has_note_extension(target)) return target;
  return std::nullopt;
}

// The same for a folder window: `root` must be the window's bound folder and not the home
// folder; the bound folder need not lie inside the home folder.
std::optional<std::string> resolve_trash_target_in_folder(std::string_view path, std::string_view root,
                                                          std::string_view bound_folder, std::string_view home) {
  auto canonical_root = shell::existing_canonical(root);
  auto canonical_bound = shell::existing_canonical(bound_folder);
  if (!canonical_root || !canonical_bound || !shell::same_path(*canonical_root, *canonical_bound)) return std::nullopt;
  auto canonical_home = shell::existing_canonical(home);
  if (!canonical_home || shell::same_path(*canonical_root, *canonical_home)) return std::nullopt;
  return resolve_trash_target(path, root, std::nullopt);
}

// Hands the one path, reached through the canonical folder `root` that holds it, to the trash of
// its file system (the home trash, or that volume's).
shell::Status send_to_recycle_bin(const std::string& root, const std::string& target) {
  auto trash = shell::home_trash_folder();
  if (!trash) return std::unexpected(trash.error());
  return shell::move_to_trash(root, target, *trash);
}

}  // namespace

bool has_note_extension(std::string_view path) {
  auto parts = shell::path_components(path);
  if (parts.empty()) return false;
  std::string_view name = parts.back();
  if (name == "/" || name == "..") return false;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view extension = name.substr(dot + 1);
  return equals_ignoring_ascii_case(extension, "md") || equals_ignoring_ascii_case(extension, "markdown") ||
         equals_ignoring_ascii_case(extension, "txt");
}

std::expected<void, std::string> recycle_entry(std::string_view path, std::string_view root,
                                               const std::optional<std::string>& bound_folder,
                                               const GrantedNotesFolders& granted) {
  auto refused = std::unexpected(std::string(kNotRecycled));
  auto home = shell::home_folder();
  if (!home) return refused;
  std::optional<std::string> target;
  if (bound_folder) {
    target = resolve_trash_target_in_folder(path, root, *bound_folder, *home);
  } else {
    // The root comes from the page: only a folder this run granted as notes folder may be one,
    // so a page cannot name, say, ~/.config as its notes folder here.
    auto canonical_root = shell::existing_canonical(root);
    if (!canonical_root || !granted.holds(*canonical_root)) return refused;
    target = resolve_trash_target(path, root, *home);
  }
  if (!target) return refused;
  // The checks above read the root's canonical form; the move goes through that very folder.
  auto canonical_root = shell::existing_canonical(root);
  if (!canonical_root || !shell::strictly_inside(*target, *canonical_root)) return refused;
  if (!send_to_recycle_bin(*canonical_root, *target)) return refused;
  return {};
}

void editor_notes_folder_allow(CommandRequest& request) {
  auto path = read_text(request.args, request.name, "path");
  if (!path) return request.reply.send(CommandReply::error(path.error()));
  auto granted = request.app->state().get<GrantedNotesFolders>();
  if (!granted) return;  // registered at start; a dropped request settles the page's call
  auto grant = allow_notes_folder(*path, request.app->file_scopes(), *granted);
  if (!grant) return request.reply.send(CommandReply::error(grant.error()));
  // A write sweeps its own folder of old leftovers; a folder nothing is written into again would
  // keep them for ever. So the first grant of a notes folder in a run, which is how this side
  // learns the folder at start, sweeps all of it, on the blocking pool and without holding up
  // the answer.
  if (grant->first) {
    (void)request.app->runtime().spawn_blocking([folder = std::move(grant->canonical_folder)] {
      if (std::size_t removed = shell::fs_ops::remove_old_leftovers_below(folder); removed > 0) {
        std::fprintf(stderr, "removed %zu leftovers of interrupted writes below %s\n", removed, folder.c_str());
      }
    });
  }
  request.reply.send(CommandReply::success(nullptr));
}

void editor_trash_entry(CommandRequest& request) {
  auto path = read_text(request.args, request.name, "path");
  if (!path) return request.reply.send(CommandReply::error(path.error()));
  auto root = read_text(request.args, request.name, "root");
  if (!root) return request.reply.send(CommandReply::error(root.error()));
  start_task(std::move(request), [path = std::move(*path), root = std::move(*root)](CommandRequest& task) {
    shell::StateRegistry& states = task.app->state();
    // Copied under the registry's lock before any file work; no lock is held during it.
    std::optional<std::string> bound;
    if (auto ventanas = states.get<Ventanas>()) bound = folder_of_window(*ventanas, task.window);
    auto granted = states.get<GrantedNotesFolders>();
    if (!granted) granted = std::make_shared<GrantedNotesFolders>();  // nothing granted: every root refused
    auto answer = run_blocking_or(task.app->runtime(), std::string(kNotRecycled),
                                  [path, root, bound, granted] { return recycle_entry(path, root, bound, *granted); });
    task.reply.send(reply_of(answer));
  });
}

}  // namespace tessaro
