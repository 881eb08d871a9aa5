// The one builder of every chat-tool run: the tool's path, arguments that lock it down to a
// one-shot answer without tools, an environment rebuilt from scratch and a private run folder
// as its working folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/ai/environment.h"

namespace tessaro {

inline constexpr const char* CHAT_FAILED_TEXT = "La IA no pudo responder. Volvé a intentarlo; tus notas no cambiaron.";

struct ChatCommand {
  std::string program;
  std::vector<std::string> arguments;
  /// The child's whole environment, in order; nothing of the program's is inherited.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string work_folder;
  /// codex: the run folder's "ultimo.txt"; claude: none.
  std::optional<std::string> last_message_file;
};

/// HOME when present (its bytes as text, invalid sequences replaced), else the empty text.
std::string chat_home_dir(const Environment& environment);

/// CODEX_HOME when present, unchanged; else `home` joined with ".codex".
std::string codex_home_dir(const std::string& home, const Environment& environment);

/// Appends `path` unless it is empty, relative, or the same path as an entry already listed
/// (compared component by component, so a trailing "/" makes no difference).
void push_unique_path(std::vector<std::string>& list, std::string path);

/// The entries joined with ":", or none when an entry holds ":" (it cannot be written in a
/// search path).
std::optional<std::string> join_search_path(const std::vector<std::string>& folders);

/// A custom model name is passed only when it is 1 to 80 bytes of digits, ASCII letters and
/// "-", ".", ":", "[", "]", "_", and does not start with "-".
bool is_usable_model_name(std::string_view name);

/// Builds the run. `extra_arguments` are appended for claude only. Cannot fail.
ChatCommand build_chat_command(const std::string& tool_path, bool is_codex, const std::string& run_folder,
                               const std::string& home, const std::string& codex_home,
                               const std::optional<std::string>& model, const std::vector<std::string>& extra_arguments,
                               const Environment& environment);

}  // namespace tessaro
