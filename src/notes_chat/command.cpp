/*
 * Puts together everything needed to start a chat tool, without starting it: program path,
 * arguments, environment and working folder. build_chat_command derives the child's PATH from the
 * tool's location and the home folder, points the temporary-file variables at the run folder, and
 * then takes a separate argument branch for codex or claude. The path helpers drop entries that
 * are not absolute, which is how an empty home leaves no trace in PATH.
 */
#include "src/notes_chat/command.h"

#include <algorithm>

#include "shell/core/path.h"
#include "src/ai/text.h"

namespace tessaro {
namespace {

constexpr std::string_view kHomeFolders[] = {".npm-global/bin", ".local/bin", "bin", ".codex/bin"};
constexpr std::string_view kSystemFolders[] = {"/usr/local/bin", "/usr/bin", "/bin"};
constexpr std::size_t kLongestModelName = 80;
// Given inline as the value of --settings, so no settings file has to be written for the run.
constexpr const char* kClaudeSettings = R"({"hooks":{},"enabledPlugins":{},"disableAllHooks":true})";

// An empty folder gives the bare name, which is relative; push_unique_path later drops such a
// path. The slash is added only when needed: "/" and "bin" give "/bin".
std::string join(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

// "/opt/a/tool" gives "/opt/a", "/tool" gives "/", and a name without a slash gives the empty
// text, which push_unique_path ignores.
std::string parent_folder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The order is the search order: the tool's own folder comes first, so programs installed beside
// it are found before others of the same name. For "/usr/bin/claude" the list starts with
// "/usr/bin", and the later system entry for that folder is dropped as a duplicate. If a folder
// contains ":", the whole result is the empty text.
std::string child_search_path(const std::string& tool_path, const std::string& home) {
  std::vector<std::string> folders;
  push_unique_path(folders, parent_folder(tool_path));
  for (auto folder : kHomeFolders) push_unique_path(folders, join(home, folder));
  for (auto folder : kSystemFolders) push_unique_path(folders, std::string(folder));
  return join_search_path(folders).value_or("");
}

}  // namespace

std::string chat_home_dir(const Environment& environment) {
  const std::string* home = environment.find("HOME");
  return home ? utf8_lossy(*home) : std::string();
}

std::string codex_home_dir(const std::string& home, const Environment& environment) {
  if (const std::string* codex_home = environment.find("CODEX_HOME")) return *codex_home;
  return join(home, ".codex");
}

void push_unique_path(std::vector<std::string>& list, std::string path) {
  // The empty test must come first, because front() on an empty string is undefined.
  if (path.empty() || path.front() != '/') return;
  for (const auto& listed : list) {
    if (shell::same_path(listed, path)) return;
  }
  list.push_back(std::move(path));
}

std::optional<std::string> join_search_path(const std::vector<std::string>& folders) {
  std::string joined;
  for (const auto& folder : folders) {
    if (folder.find(':') != std::string::npos) return std::nullopt;
    if (!joined.empty()) joined += ':';
    joined += folder;
  }
  return joined;
}

bool is_usable_model_name(std::string_view name) {
  // A leading "-" is refused because the name becomes an argument of its own and could be taken
  // for an option.
  if (name.empty() || name.size() > kLongestModelName || name.front() == '-') return false;
  // Explicit ranges keep the test independent of the locale and reject the bytes of non-ASCII
  // characters. "a-1.2[x]" passes, while "a/b" and "a b" do not.
  return std::all_of(name.begin(), name.end(), [](char c) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return alnum || c == '-' || c == '.' || c == ':' || c == '[' || c == ']' || c == '_';
  });
}

ChatCommand build_chat_command(const std::string& tool_path, bool is_codex, const std::string& run_folder,
                               const std::string& home, const std::string& codex_home,
                               const std::optional<std::string>& model, const std::vector<std::string>& extra_arguments,
                               const Environment& environment) {
  ChatCommand command;
  command.program = utf8_lossy(tool_path);
  command.work_folder = run_folder;
  const std::string folder_text = utf8_lossy(run_folder);

  // USER wins over USERNAME, and with neither the name is empty. LOGNAME keeps its own value when
  // there is one and otherwise repeats that name.
  const std::string* user = environment.find_text("USER");
  if (!user) user = environment.find_text("USERNAME");
  std::string user_name = user ? *user : std::string();
  const std::string* logname = environment.find_text("LOGNAME");

  auto& env = command.environment;
  env.emplace_back("PATH", child_search_path(tool_path, home));
  env.emplace_back("USER", user_name);
  env.emplace_back("LOGNAME", logname ? *logname : user_name);
  env.emplace_back("LANG", "en_US.UTF-8");
  // Three names for the same folder, so temporary files land in the run folder whichever variable
  // the tool consults.
  env.emplace_back("TMPDIR", folder_text);
  env.emplace_back("TEMP", folder_text);
  env.emplace_back("TMP", folder_text);
  // codex keeps its sign-in under CODEX_HOME, so its HOME can be the throw-away run folder.
  env.emplace_back("HOME", is_codex ? folder_text : home);
  if (is_codex) env.emplace_back("CODEX_HOME", utf8_lossy(codex_home));

  // An unusable name is not an error: the model option is left out and the tool chooses its own
  // model.
  bool use_model = model && is_usable_model_name(*model);
  auto& args = command.arguments;
  // clang-format off: an option and its value stay together on a line
  if (is_codex) {
    command.last_message_file = join(run_folder, "ultimo.txt");
    args = {"exec",
            "--sandbox", "read-only",
            "--skip-git-repo-check",
            "--ephemeral",
            "--ignore-user-config",
            "--ignore-rules",
            "--disable", "shell_tool",
            "--disable", "unified_exec",
            "--disable", "view_image",
            "--disable", "apps",
            "--disable", "plugins",
            "--disable", "image_generation",
            "-c", R"(web_search="disabled")",
            "-c", "project_doc_max_bytes=0"};
    if (use_model) args.insert(args.end(), {"-m", *model});
    // The final "-" makes codex read the prompt from standard input, so the question does not
    // appear in the argument list. The model option has to be added before this line to stay ahead
    // of it.
    args.insert(args.end(), {"-C", folder_text, "--output-last-message", utf8_lossy(*command.last_message_file), "-"});
  } else {
    args = {"-p",
            "--output-format", "text",
            "--no-session-persistence",
            "--strict-mcp-config",
            "--tools", "",
            "--allowedTools", "",
            "--setting-sources", "",
            "--settings", kClaudeSettings};
    // These follow the fixed options, so a caller can add to the lock-down arguments but not
    // remove them.
    args.insert(args.end(), extra_arguments.begin(), extra_arguments.end());
    if (use_model) args.insert(args.end(), {"--model", *model});
  }
  // clang-format on
  return command;
}

}  // namespace tessaro
