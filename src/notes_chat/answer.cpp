/*
 * Takes one question through the chosen command-line tool and turns the outcome into an answer or
 * one sentence for the person. The provider and the question are checked before the tool is looked
 * up, and the run folder is made only after the capability, account and cancellation checks have
 * passed. The reply comes from codex's last-message file when that holds text, otherwise from
 * standard output. When there is no usable reply, the printed output is matched against known
 * phrases to pick the sentence.
 */
#include "src/notes_chat/answer.h"

#include <fcntl.h>

#include <initializer_list>

#include "shell/core/file_descriptor.h"
#include "shell/process/stream_io.h"
#include "src/ai/cli_lookup.h"
#include "src/ai/text.h"
#include "src/notes_chat/command.h"
#include "src/notes_chat/messages.h"
#include "src/notes_chat/prompt.h"
#include "src/notes_chat/ready.h"
#include "src/notes_chat/run.h"
#include "src/notes_chat/run_dir.h"

namespace tessaro {
namespace {

constexpr std::size_t kAnswerChars = 20000;

bool holds_any(const std::string& text, std::initializer_list<std::string_view> words) {
  for (auto word : words) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

// codex's last-message file: its text when it can be read whole as UTF-8 (at most the
// standard-output limit), else none.
std::optional<std::string> read_last_message(const std::string& path) {
  int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened < 0) return std::nullopt;
  shell::UniqueFd file(opened);
  // The tool writes this file; it is read no further than its standard output would be.
  auto read = shell::read_capped(file.get(), kChatOutputLimit);
  // Both cases give none, which makes the caller fall back to standard output.
  if (read.failed || !is_valid_utf8(read.bytes)) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace

// The text is lowered once, so the phrases must be written in lower case. Groups are tried in
// order and the first match wins: "401: quota" answers with the connect sentence, not the usage
// limit.
std::string classify_chat_error(bool is_codex, std::string_view text) {
  std::string lowered = ascii_lower(text);
  if (holds_any(lowered, {"not logged in", "please run /login", "invalid api key", "authentication", "401"})) {
    return connect_message(is_codex);
  }
  if (holds_any(lowered, {"usage limit", "rate limit", "limit reached", "quota"})) return usage_limit_message(is_codex);
  if (holds_any(lowered, {"unknown option", "unrecognized", "unknown feature", "unexpected argument"})) {
    return update_tool_message(is_codex);
  }
  return CHAT_FAILED_TEXT;
}

std::optional<std::string> keep_non_blank(std::optional<std::string> text) {
  if (text && has_non_white_space(*text)) return text;
  return std::nullopt;
}

std::expected<std::string, std::string> answer_chat_question(
    ChatState& state, const std::string& request, std::string_view provider, const std::vector<ChatItem>& items,
    const std::vector<ChatTurn>& history, std::string_view question, const std::optional<std::string>& model,
    const Environment& environment) {
  // Past this check, a false is_codex means exactly "claude".
  if (provider != "codex" && provider != "claude") return std::unexpected(CHAT_FAILED_TEXT);
  bool is_codex = provider == "codex";
  std::string_view trimmed = trim_white_space(question);
  if (trimmed.empty()) return std::unexpected("Escribí una pregunta.");

  auto tool = find_cli(provider, environment);
  if (!tool) return std::unexpected(connect_message(is_codex));
  std::vector<std::string> extra_arguments;
  if (!is_codex) {
    ClaudeCapability capability = check_claude_capability(state, *tool, environment);
    if (!capability.supported) return std::unexpected(update_tool_message(false));
    // The option is passed only when the capability check reported it; for codex the list stays
    // empty.
    if (capability.safe_mode) extra_arguments.emplace_back("--safe-mode");
  }
  if (auto refused = check_chat_account(state, is_codex, *tool, environment)) return std::unexpected(*refused);
  // A cancellation that arrived during the checks ends here, before a folder is made or the
  // question is run. The id also goes to run_chat_cli for the time after this point.
  if (is_request_cancelled(state.cancelled, request)) return std::unexpected(kCancelledText);

  // The folder must outlast the run and the reading of the last-message file inside it, so this
  // local has to stay in scope until then.
  auto run_dir = make_chat_run_dir(state.run_counter, environment);
  if (!run_dir) return std::unexpected(run_dir.error());
  std::string home = chat_home_dir(environment);
  ChatCommand command = build_chat_command(*tool, is_codex, (*run_dir)->path(), home, codex_home_dir(home, environment),
                                           model, extra_arguments, environment);
  std::string prompt = build_chat_prompt(items, history, trimmed);

  auto ran = run_chat_cli(state, command, prompt, state.limits.answer, request);
  if (!ran) return std::unexpected(ran.error());

  std::optional<std::string> candidate;
  if (command.last_message_file) candidate = keep_non_blank(read_last_message(*command.last_message_file));
  // Standard output is copied, not moved, because the failure path below still needs ran->output.
  // The trimmed answer is a view into this string, which must therefore outlive it.
  std::string chosen = candidate ? std::move(*candidate) : ran->output;
  std::string_view answer = trim_white_space(chosen);
  // Both conditions are needed: text from a failed run is not shown as an answer, and a successful
  // run with blank text is reported as a failure.
  if (ran->success && !answer.empty()) return truncate_chars(answer, kAnswerChars);
  // The newline keeps a phrase from matching across the end of one stream and the start of the
  // other.
  return std::unexpected(classify_chat_error(is_codex, ran->output + "\n" + ran->errors));
}

}  // namespace tessaro
