/*
 * Decides which window a claimed note opens in and keeps the per-window records that decision
 * rests on. Under the lock a claim is routed and recorded in one step; with the lock released, the
 * target window is then notified, and if it proves gone its records are dropped. Notes are
 * compared by canonical form, but queued under the text a page sent. Functions taking RegistryData
 * need the lock held by their caller; those taking Ventanas lock it themselves and must not be
 * called inside with_data, as the mutex is not recursive.
 */
#include "src/window_registry/ventanas.h"

#include <sys/stat.h>

#include <algorithm>

#include "shell/core/path.h"
#include "shell/os/canonical_path.h"

namespace tessaro {
namespace {

// What folder-window labels begin with; the counter's value follows.
constexpr std::string_view kFolderWindowPrefix = "carpeta-";
// The event that tells a window to fetch the notes queued for it.
constexpr std::string_view kOpenFilesEvent = "editor-open-files";
// How many times one claim is routed before it gives up on vanished holders.
constexpr int kClaimRounds = 8;

// The pointer refers into the vector and is good only until the vector changes.
const NoteEntry* find_note(const std::vector<NoteEntry>& notes, std::string_view canonical) {
  auto it = std::find_if(notes.begin(), notes.end(),
                         [&](const NoteEntry& entry) { return shell::same_path(entry.canonical, canonical); });
  return it == notes.end() ? nullptr : &*it;
}

bool holds(const std::vector<NoteEntry>& notes, std::string_view canonical) {
  return find_note(notes, canonical) != nullptr;
}

// Links followed: a note reached through a link is the file it names. A folder is no note.
bool is_existing_file(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Finds or mints the window for the note's parent folder. With the counter at 0 and no window
// bound to "/n/b", "/n/b/x.md" binds "carpeta-1" to "/n/b"; a later note from that folder gets
// Owner with the same label while the binding lasts.
NoteRoute folder_window_route(RegistryData& data, std::string_view canonical) {
  std::string target = shell::parent_path(canonical).value_or(std::string(canonical));
  for (const auto& [label, folder] : data.folder_windows) {
    if (shell::same_path(folder, target)) return {NoteRoute::Kind::Owner, label, {}};
  }
  // Nothing here lowers the counter, so a removed label is not minted again.
  ++data.folder_window_counter;
  std::string label = std::string(kFolderWindowPrefix) + std::to_string(data.folder_window_counter);
  data.folder_windows.insert_or_assign(label, target);
  return {NoteRoute::Kind::NewFolderWindow, std::move(label), std::move(target)};
}

// The order of the tests is the rule: another holder wins over any folder, the main folder wins
// over the caller's own, and a window bound to no folder takes whatever is left. Only a bound
// window can reach the last two lines.
NoteRoute choose_route(RegistryData& data, std::string_view caller, const std::string& canonical) {
  if (auto holder = first_holder_other_than(data, caller, canonical)) {
    return {NoteRoute::Kind::Owner, std::move(*holder), {}};
  }
  if (caller != kMainWindow && data.main_folder) {
    // The main folder is stored as the page spelled it, so it is made canonical before the
    // comparison; the folders bound above already come from canonical paths.
    if (shell::strictly_inside(canonical, shell::canonical_or_given(*data.main_folder)))
      return {NoteRoute::Kind::Main, {}, {}};
  }
  auto bound = data.folder_windows.find(caller);
  if (bound == data.folder_windows.end()) return {NoteRoute::Kind::Here, {}, {}};
  if (shell::strictly_inside(canonical, bound->second)) return {NoteRoute::Kind::Here, {}, {}};
  if (!is_existing_file(canonical)) return {NoteRoute::Kind::Missing, {}, {}};
  return folder_window_route(data, canonical);
}

// Forgets the window's folder binding, notes and queue.
void remove_window_label(RegistryData& data, std::string_view label) {
  // The label must not be a view of a key in these maps: the first erase would destroy the text
  // the next lookups read. The main folder is left alone, even for "main".
  if (auto it = data.folder_windows.find(label); it != data.folder_windows.end()) data.folder_windows.erase(it);
  if (auto it = data.notes_by_window.find(label); it != data.notes_by_window.end()) data.notes_by_window.erase(it);
  if (auto it = data.pending_files.find(label); it != data.pending_files.end()) data.pending_files.erase(it);
}

}  // namespace

const char* to_string(NoteRoute::Kind kind) {
  switch (kind) {
    case NoteRoute::Kind::Here: return "Here";
    case NoteRoute::Kind::Owner: return "Owner";
    case NoteRoute::Kind::Main: return "Main";
    case NoteRoute::Kind::NewFolderWindow: return "NewFolderWindow";
    case NoteRoute::Kind::Missing: return "Missing";
  }
  return "?";
}

const char* to_string(ClaimResult result) {
  switch (result) {
    case ClaimResult::Aqui: return "aqui";
    case ClaimResult::Otra: return "otra";
    case ClaimResult::Falta: return "falta";
  }
  return "aqui";
}

// Answers a copy of the label, which stays valid when the holder's records are erased.
std::optional<std::string> first_holder_other_than(const RegistryData& data, std::string_view caller,
                                                   std::string_view canonical) {
  for (const auto& [label, notes] : data.notes_by_window) {
    if (label != caller && holds(notes, canonical)) return label;
  }
  return std::nullopt;
}

void record_note(RegistryData& data, std::string_view label, std::string_view text, std::string canonical) {
  auto& notes = data.notes_by_window[std::string(label)];
  // The first spelling stays, and queue_open_file relies on it.
  if (holds(notes, canonical)) return;
  notes.push_back({std::string(text), std::move(canonical)});
}

void record_note(RegistryData& data, std::string_view label, std::string_view text) {
  record_note(data, label, text, shell::canonical_or_given(text));
}

// Recording the note before the window has opened it makes the window its holder at once, so
// another window's claim finds it. If the window holds "/l/n.md", a link to "/d/n.md", then
// queueing "/d/n.md" queues "/l/n.md". Repeated calls queue the note again.
void queue_open_file(RegistryData& data, std::string_view label, std::string_view text) {
  std::string canonical = shell::canonical_or_given(text);
  std::string queued(text);
  auto notes = data.notes_by_window.find(label);
  const NoteEntry* held = notes == data.notes_by_window.end() ? nullptr : find_note(notes->second, canonical);
  if (held != nullptr) {
    queued = held->text;  // the window opens the note under the spelling it already knows
  } else {
    record_note(data, label, text, std::move(canonical));
  }
  data.pending_files[std::string(label)].push_back(std::move(queued));
}

// Choosing and recording must stay within one hold of the lock; otherwise two windows claiming the
// same free note could both be told Here.
NoteRoute decide_note_route(RegistryData& data, std::string_view caller, std::string_view text) {
  std::string canonical = shell::canonical_or_given(text);
  NoteRoute route = choose_route(data, caller, canonical);
  switch (route.kind) {
    case NoteRoute::Kind::Here: record_note(data, caller, text, std::move(canonical)); break;
    case NoteRoute::Kind::Owner:
    case NoteRoute::Kind::NewFolderWindow: queue_open_file(data, route.label, text); break;
    case NoteRoute::Kind::Main: queue_open_file(data, kMainWindow, text); break;
    case NoteRoute::Kind::Missing: break;
  }
  return route;
}

bool notify_open_files(shell::AppHandle& app, std::string_view label) {
  // False is what tells route_claimed_note to drop the window's records, so it is kept for a
  // window that does not exist.
  if (!app.window_by_label(label)) return false;
  // The note is queued whatever happens here: a window that cannot be told or raised is still
  // the one that holds it.
  (void)app.emit_to_label(label, kOpenFilesEvent, nullptr);
  for (auto request : {shell::WindowRequest::Unminimize, shell::WindowRequest::Show, shell::WindowRequest::Focus}) {
    (void)app.request_window(label, request);
  }
  return true;
}

// Say "b" claims a note held by "a", whose window is gone: round one queues the note for "a",
// notify answers false, and the records of "a" go, that queue included. Round two then finds no
// such holder and moves on to the next holder or the folder tests.
ClaimResult route_claimed_note(Ventanas& ventanas, std::string_view text, std::string_view caller,
                               const OpenFilesNotifier& notify) {
  for (int round = 0; round < kClaimRounds; ++round) {
    NoteRoute route = ventanas.with_data([&](RegistryData& data) { return decide_note_route(data, caller, text); });
    switch (route.kind) {
      case NoteRoute::Kind::Owner:
        if (notify(route.label)) return ClaimResult::Otra;
        // The holder's window is gone: it no longer counts, and the next round looks again.
        ventanas.with_data([&](RegistryData& data) { remove_window_label(data, route.label); });
        continue;
      case NoteRoute::Kind::Here: return ClaimResult::Aqui;
      case NoteRoute::Kind::Main:
        if (notify(kMainWindow)) return ClaimResult::Otra;
        // There is no further round here: the main folder outlives the removal, so routing again
        // could choose Main again. The caller takes the note instead.
        ventanas.with_data([&](RegistryData& data) { remove_window_label(data, kMainWindow); });
        ventanas.with_data([&](RegistryData& data) { record_note(data, caller, text); });
        return ClaimResult::Aqui;
      case NoteRoute::Kind::NewFolderWindow:
        // No part of the program opens folder windows: the minted label goes again, with the
        // note queued for it, and the counter keeps its value.
        ventanas.with_data([&](RegistryData& data) { remove_window_label(data, route.label); });
        return ClaimResult::Otra;
      case NoteRoute::Kind::Missing: return ClaimResult::Falta;
    }
  }
  // Reached when each round met a holder whose window was gone.
  return ClaimResult::Aqui;
}

void forget_window(Ventanas& ventanas, std::string_view label) {
  ventanas.with_data([&](RegistryData& data) { remove_window_label(data, label); });
}

std::optional<std::string> folder_of_window(Ventanas& ventanas, std::string_view label) {
  // The return type is spelled out because nullopt and the string would deduce differently. The
  // copy is made under the lock, so the answer does not depend on the binding lasting.
  return ventanas.with_data([&](RegistryData& data) -> std::optional<std::string> {
    auto it = data.folder_windows.find(label);
    if (it == data.folder_windows.end()) return std::nullopt;
    return it->second;
  });
}

}  // namespace tessaro
