// The window registry: which window holds which note, which folder a folder window is bound to,
// which notes wait for a window to open them, and the main window's notes folder. A note is
// edited in one window at a time; a claim decides where it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/core/app_handle.h"

namespace tessaro {

/// The label of the main window.
inline constexpr std::string_view kMainWindow = "main";

/// One note a window holds: the text the page sent, and its canonical form for comparisons.
struct NoteEntry {
  std::string text;
  std::string canonical;
};

/// Where a claimed note goes.
struct NoteRoute {
  enum class Kind {
    Here,             // the caller opens it
    Owner,            // `label` holds it
    Main,             // it lies strictly inside the main window's folder
    NewFolderWindow,  // `label` was minted for `folder`, which no window shows
    Missing,          // a folder window asked for something outside its folder that is no file
  };
  Kind kind = Kind::Here;
  std::string label;
  std::string folder;
};

const char* to_string(NoteRoute::Kind kind);

/// The answer of a claim, sent to the page as its text.
enum class ClaimResult { Aqui, Otra, Falta };

/// "aqui", "otra" or "falta".
const char* to_string(ClaimResult result);

/// Everything the registry knows. Maps are ordered by the bytes of their labels, so the first
/// holder found is the one whose label sorts first.
struct RegistryData {
  std::optional<std::string> main_folder;
  std::map<std::string, std::string, std::less<>> folder_windows;
  std::map<std::string, std::vector<NoteEntry>, std::less<>> notes_by_window;
  std::map<std::string, std::vector<std::string>, std::less<>> pending_files;
  std::uint64_t folder_window_counter = 0;
};

/// The registry shared by every command, guarded by one lock. The lock is scoped: a holder
/// that throws releases it while unwinding, and the next holder goes on with the data as they
/// were left, so no operation can fail on account of an earlier one.
class Ventanas {
 public:
  Ventanas() = default;
  Ventanas(const Ventanas&) = delete;
  Ventanas& operator=(const Ventanas&) = delete;
  Ventanas(Ventanas&&) = delete;
  Ventanas& operator=(Ventanas&&) = delete;

  /// Runs `work(data)` under the lock and answers what it answers. Never address a window
  /// from inside: the lock is only for bookkeeping.
  template <class Work>
  auto with_data(Work&& work) {
    std::lock_guard lock(mutex_);
    return std::forward<Work>(work)(data_);
  }

 private:
  std::mutex mutex_;
  RegistryData data_;
};

// Operations whose caller holds the lock.

/// Records the note for the window unless the window already holds it under any spelling.
void record_note(RegistryData& data, std::string_view label, std::string_view text);
/// The same, for a caller that has computed the text's canonical form already.
void record_note(RegistryData& data, std::string_view label, std::string_view text, std::string canonical);

/// Queues the note for the window to open, in the window's own spelling when it already holds
/// it, and records it for the window otherwise.
void queue_open_file(RegistryData& data, std::string_view label, std::string_view text);

/// The first label, by bytes, other than the caller's whose window holds the note of this
/// canonical form.
std::optional<std::string> first_holder_other_than(const RegistryData& data, std::string_view caller,
                                                   std::string_view canonical);

/// Decides where the caller's claim of `text` goes and does the bookkeeping of that route:
/// records the note for the caller, or queues it for the window it goes to.
NoteRoute decide_note_route(RegistryData& data, std::string_view caller, std::string_view text);

// Operations that take the lock themselves.

/// Tells a window that notes wait for it: whether a window with that label exists, in which
/// case it was sent the event and asked to unminimise, show itself and take the focus.
using OpenFilesNotifier = std::function<bool(std::string_view label)>;

/// The notifier of the running application. Failures to send or to raise are ignored.
bool notify_open_files(shell::AppHandle& app, std::string_view label);

/// Routes a claim of an absolute path, at most eight rounds. The lock is taken and released
/// around each step and is never held while `notify` runs.
ClaimResult route_claimed_note(Ventanas& ventanas, std::string_view text, std::string_view caller,
                               const OpenFilesNotifier& notify);

/// Drops everything the registry knows of a window that is gone.
void forget_window(Ventanas& ventanas, std::string_view label);

/// A copy of the folder the window is bound to, none for an unbound window.
std::optional<std::string> folder_of_window(Ventanas& ventanas, std::string_view label);

}  // namespace tessaro
