#include "src/comandos.h"

#include <array>

#include "src/acento_nativo.h"
#include "src/argumentos.h"
#include "src/tareas.h"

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
