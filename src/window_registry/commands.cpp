#include "src/window_registry/commands.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/app_handle.h"
#include "shell/core/path.h"
#include "shell/core/state_registry.h"
#include "shell/os/canonical_path.h"
#include "src/commands/arguments.h"
#include "src/commands/tasks.h"
#include "src/window_registry/ventanas.h"

namespace tessaro {
namespace {

// How many reported paths one report handles; the rest are ignored.
constexpr std::size_t kReportLimit = 500;

using shell::CommandReply;
using shell::CommandRequest;
using shell::Json;

bool held_by_other(const RegistryData& data, std::string_view caller, std::string_view canonical) {
  return first_holder_other_than(data, caller, canonical).has_value();
}

// The registry is registered before any window runs; without it a command sends nothing, and
// the dropped request settles the page's call, which the page turns into its default.
std::shared_ptr<Ventanas> registry_of(const CommandRequest& request) { return request.app->state().get<Ventanas>(); }

// A claim before opening: "aqui" for a relative path (nothing recorded), else the routing.
ClaimResult claim_note(Ventanas& ventanas, std::string_view caller, std::string_view ruta,
                       const OpenFilesNotifier& notify) {
  if (!shell::is_absolute_path(ruta)) return ClaimResult::Aqui;
  return route_claimed_note(ventanas, ruta, caller, notify);
}

// A take before writing: false only when another window holds the note; otherwise the note is
// recorded for the caller (a relative path is answered true and not recorded).
bool take_note(Ventanas& ventanas, std::string_view caller, std::string_view ruta) {
  if (!shell::is_absolute_path(ruta)) return true;
  return ventanas.with_data([&](RegistryData& data) {
    std::string canonical = shell::canonical_or_given(ruta);
    if (held_by_other(data, caller, canonical)) return false;
    record_note(data, caller, ruta, std::move(canonical));
    return true;
  });
}

// The caller's report of every note it has open, which also empties its queue. The caller's
// list becomes the reported and queued notes no other window holds; the answer lists the texts
// other windows hold, each once, in order of first appearance.
std::vector<std::string> report_open_notes(Ventanas& ventanas, std::string_view caller,
                                           std::vector<std::string> rutas) {
  if (rutas.size() > kReportLimit) rutas.resize(kReportLimit);
  return ventanas.with_data([&](RegistryData& data) {
    std::vector<std::string> pending;
    if (auto it = data.pending_files.find(caller); it != data.pending_files.end()) {
      pending = std::move(it->second);
      data.pending_files.erase(it);
    }
    std::vector<std::string> lost;
    std::vector<NoteEntry> kept;
    auto walk = [&](const std::string& text) {
      std::string canonical = shell::canonical_or_given(text);
      if (held_by_other(data, caller, canonical)) {
        if (std::find(lost.begin(), lost.end(), text) == lost.end()) lost.push_back(text);
        return;
      }
      bool known = std::any_of(kept.begin(), kept.end(),
                               [&](const NoteEntry& entry) { return shell::same_path(entry.canonical, canonical); });
      if (!known) kept.push_back({text, std::move(canonical)});  // the first spelling wins
    };
    for (const auto& text : rutas) walk(text);
    for (const auto& text : pending) walk(text);
    data.notes_by_window.insert_or_assign(std::string(caller), std::move(kept));
    return lost;
  });
}

// The texts of the notes other windows hold, sorted by their bytes, exact repeats merged.
std::vector<std::string> notes_held_elsewhere(Ventanas& ventanas, std::string_view caller) {
  std::vector<std::string> texts = ventanas.with_data([&](RegistryData& data) {
    std::vector<std::string> collected;
    for (const auto& [label, notes] : data.notes_by_window) {
      if (label == caller) continue;
      for (const auto& entry : notes) collected.push_back(entry.text);
    }
    return collected;
  });
  // std::string orders by char_traits<char>, which compares as unsigned bytes.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

// Registers the main window's notes folder. Only "main" changes or clears it; another window
// fills it in only while there is neither a window "main" nor a folder.
void register_main_folder(Ventanas& ventanas, shell::AppHandle& app, std::string_view caller,
                          const std::optional<std::string>& carpeta) {
  std::optional<std::string> folder;
  if (carpeta && shell::is_absolute_path(*carpeta)) folder = *carpeta;

  if (caller == kMainWindow) {
    ventanas.with_data([&](RegistryData& data) {
      if (!folder) {
        data.main_folder.reset();
      } else if (!data.main_folder || !shell::same_path(*data.main_folder, *folder)) {
        data.main_folder = *folder;  // an equal folder keeps the spelling stored first
      }
    });
    return;
  }
  if (!folder) return;
  // Asked before the lock is taken: the lock is never held while the shell is addressed.
  if (app.window_by_label(kMainWindow)) return;
  ventanas.with_data([&](RegistryData& data) {
    if (!data.main_folder) data.main_folder = *folder;
  });
}

// Takes the caller's queue of notes to open, in queueing order.
std::vector<std::string> take_opened_files(Ventanas& ventanas, std::string_view caller) {
  return ventanas.with_data([&](RegistryData& data) {
    std::vector<std::string> queued;
    if (auto it = data.pending_files.find(caller); it != data.pending_files.end()) {
      queued = std::move(it->second);
      data.pending_files.erase(it);
    }
    return queued;
  });
}

// How many web-view windows have a label other than the caller's.
std::size_t count_other_windows(shell::AppHandle& app, std::string_view caller) {
  auto labels = app.web_view_windows();
  return static_cast<std::size_t>(
      std::count_if(labels.begin(), labels.end(), [&](const std::string& label) { return label != caller; }));
}

// Sends every other web-view window a close request (its page may keep its work first).
void close_other_windows(shell::AppHandle& app, std::string_view caller) {
  for (const auto& label : app.web_view_windows()) {
    if (label != caller) (void)app.request_window(label, shell::WindowRequest::Close);
  }
}

}  // namespace

void editor_ventana_reclamar(CommandRequest& request) {
  auto ruta = read_text(request.args, request.name, "ruta");
  if (!ruta) return request.reply.send(CommandReply::error(ruta.error()));
  auto ventanas = registry_of(request);
  if (!ventanas) return;
  // The routing may address other windows; it runs on a worker, not on the main thread, and
  // does no blocking-pool work of its own.
  start_task(std::move(request), [ventanas, ruta = std::move(*ruta)](CommandRequest& task) {
    shell::AppHandle& app = *task.app;
    OpenFilesNotifier notify = [&app](std::string_view label) { return notify_open_files(app, label); };
    task.reply.send(CommandReply::success(to_string(claim_note(*ventanas, task.window, ruta, notify))));
  });
}

void editor_ventana_tomar(CommandRequest& request) {
  auto ruta = read_text(request.args, request.name, "ruta");
  if (!ruta) return request.reply.send(CommandReply::error(ruta.error()));
  auto ventanas = registry_of(request);
  if (!ventanas) return;
  request.reply.send(CommandReply::success(take_note(*ventanas, request.window, *ruta)));
}

void editor_ventana_abiertas(CommandRequest& request) {
  auto rutas = read_text_list(request.args, request.name, "rutas");
  if (!rutas) return request.reply.send(CommandReply::error(rutas.error()));
  auto ventanas = registry_of(request);
  if (!ventanas) return;
  request.reply.send(CommandReply::success(report_open_notes(*ventanas, request.window, std::move(*rutas))));
}

void editor_ventana_ajenas(CommandRequest& request) {
  auto ventanas = registry_of(request);
  if (!ventanas) return;
  request.reply.send(CommandReply::success(notes_held_elsewhere(*ventanas, request.window)));
}

void editor_ventana_principal(CommandRequest& request) {
  auto carpeta = read_optional_text(request.args, request.name, "carpeta");
  if (!carpeta) return request.reply.send(CommandReply::error(carpeta.error()));
  auto ventanas = registry_of(request);
  if (!ventanas) return;
  register_main_folder(*ventanas, *request.app, request.window, *carpeta);
  request.reply.send(CommandReply::success(nullptr));
}

void editor_opened_files(CommandRequest& request) {
  auto ventanas = registry_of(request);
  if (!ventanas) return;
  request.reply.send(CommandReply::success(take_opened_files(*ventanas, request.window)));
}

void editor_ventana_otras(CommandRequest& request) {
  request.reply.send(CommandReply::success(Json(count_other_windows(*request.app, request.window))));
}

void editor_ventana_cerrar_otras(CommandRequest& request) {
  close_other_windows(*request.app, request.window);
  request.reply.send(CommandReply::success(nullptr));
}

}  // namespace tessaro
