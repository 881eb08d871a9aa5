// The page's commands on the window registry and on the shell's list of windows. None has a
// failure of its own: each answers a value in every case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/command_request.h"
#include "shell/core/app_handle.h"
#include "src/window_registry/ventanas.h"

namespace tessaro {

/// How many reported paths one report handles; the rest are ignored.
inline constexpr std::size_t kReportLimit = 500;

// The work of each command, apart from the bridge.

/// A claim before opening: "aqui" for a relative path (nothing recorded), else the routing.
ClaimResult claim_note(Ventanas& ventanas, std::string_view caller, std::string_view ruta,
                       const OpenFilesNotifier& notify);

/// A take before writing: false only when another window holds the note; otherwise the note is
/// recorded for the caller (a relative path is answered true and not recorded).
bool take_note(Ventanas& ventanas, std::string_view caller, std::string_view ruta);

/// The caller's report of every note it has open, which also empties its queue. The caller's
/// list becomes the reported and queued notes no other window holds; the answer lists the texts
/// other windows hold, each once, in order of first appearance.
std::vector<std::string> report_open_notes(Ventanas& ventanas, std::string_view caller,
                                           std::vector<std::string> rutas);

/// The texts of the notes other windows hold, sorted by their bytes, exact repeats merged.
std::vector<std::string> notes_held_elsewhere(Ventanas& ventanas, std::string_view caller);

/// Registers the main window's notes folder. Only "main" changes or clears it; another window
/// fills it in only while there is neither a window "main" nor a folder.
void register_main_folder(Ventanas& ventanas, shell::AppHandle& app, std::string_view caller,
                          const std::optional<std::string>& carpeta);

/// Takes the caller's queue of notes to open, in queueing order.
std::vector<std::string> take_opened_files(Ventanas& ventanas, std::string_view caller);

/// How many web-view windows have a label other than the caller's.
std::size_t count_other_windows(shell::AppHandle& app, std::string_view caller);

/// Sends every other web-view window a close request (its page may keep its work first).
void close_other_windows(shell::AppHandle& app, std::string_view caller);

// The commands as the bridge calls them.

void editor_ventana_reclamar(shell::CommandRequest& request);
void editor_ventana_tomar(shell::CommandRequest& request);
void editor_ventana_abiertas(shell::CommandRequest& request);
void editor_ventana_ajenas(shell::CommandRequest& request);
void editor_ventana_principal(shell::CommandRequest& request);
void editor_opened_files(shell::CommandRequest& request);
void editor_ventana_otras(shell::CommandRequest& request);
void editor_ventana_cerrar_otras(shell::CommandRequest& request);

}  // namespace tessaro
