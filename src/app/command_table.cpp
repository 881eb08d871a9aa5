#include "src/app/command_table.h"

#include <array>

#include "src/accent/acento_nativo.h"
#include "src/ai/ai.h"
#include "src/commands/arguments.h"
#include "src/commands/tasks.h"
#include "src/notes_chat/tessaro_chat.h"
#include "src/recycle_bin/papelera.h"
#include "src/voice/voice.h"
#include "src/window_registry/commands.h"

namespace tessaro {
namespace {

using shell::CommandReply;
using shell::CommandRequest;

// Main-thread commands: the arguments are read in order, the first that cannot be read is
// the reply, and the work runs only when all were read.

void native_accent(CommandRequest& request) {
  auto accent = read_text(request.args, request.name, "accent");
  if (!accent) return request.reply.send(CommandReply::error(accent.error()));
  request.reply.send(reply_of(editor_native_accent(*accent)));
}

struct CommandEntry {
  std::string_view name;
  void (*run)(CommandRequest&);
};

constexpr std::array kCommands{
    CommandEntry{"editor_native_accent", &native_accent},
    // The window registry: main thread, except the claim, a task that routes on a worker.
    CommandEntry{"editor_ventana_reclamar", &editor_ventana_reclamar},
    CommandEntry{"editor_ventana_tomar", &editor_ventana_tomar},
    CommandEntry{"editor_ventana_abiertas", &editor_ventana_abiertas},
    CommandEntry{"editor_ventana_ajenas", &editor_ventana_ajenas},
    CommandEntry{"editor_ventana_principal", &editor_ventana_principal},
    CommandEntry{"editor_opened_files", &editor_opened_files},
    CommandEntry{"editor_ventana_otras", &editor_ventana_otras},
    CommandEntry{"editor_ventana_cerrar_otras", &editor_ventana_cerrar_otras},
    // The notes folder: the grant on the main thread; the recycle bin a task with its file
    // work on the blocking pool.
    CommandEntry{"editor_notes_folder_allow", &editor_notes_folder_allow},
    CommandEntry{"editor_trash_entry", &editor_trash_entry},
    // The AI providers: sign-in and cancel on the main thread; status, chat and readiness are
    // tasks whose tool runs go to the blocking pool.
    CommandEntry{"editor_ai_status", &editor_ai_status},
    CommandEntry{"editor_ai_login_start", &editor_ai_login_start},
    CommandEntry{"editor_ai_login_state", &editor_ai_login_state},
    CommandEntry{"editor_ai_login_code", &editor_ai_login_code},
    CommandEntry{"editor_ai_open_login_url", &editor_ai_open_login_url},
    CommandEntry{"editor_tessaro_chat", &editor_tessaro_chat},
    CommandEntry{"editor_tessaro_chat_ready", &editor_tessaro_chat_ready},
    CommandEntry{"editor_tessaro_chat_cancel", &editor_tessaro_chat_cancel},
    // Dictation: start, level, cancel and status on the main thread; stop a task whose
    // transcription runs on the blocking pool.
    CommandEntry{"editor_voice_start", &editor_voice_start},
    CommandEntry{"editor_voice_level", &editor_voice_level},
    CommandEntry{"editor_voice_stop", &editor_voice_stop},
    CommandEntry{"editor_voice_cancel", &editor_voice_cancel},
    CommandEntry{"editor_voice_status", &editor_voice_status},
};

constexpr auto kNames = [] {
  std::array<std::string_view, kCommands.size()> names{};
  for (std::size_t i = 0; i < kCommands.size(); ++i) names[i] = kCommands[i].name;
  return names;
}();

}  // namespace

bool dispatch_command(CommandRequest request) {
  for (const auto& entry : kCommands) {
    // Whole, exact names only: no trimming, no case folding, no prefixes.
    if (entry.name == request.name) {
      entry.run(request);
      return true;
    }
  }
  return false;
}

std::span<const std::string_view> command_names() { return kNames; }

}  // namespace tessaro
