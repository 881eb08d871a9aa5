/*
 * Decides whether a question can be put to one of two command line tools, by running the tool and
 * reading what it prints. A readiness check finds the tool, makes sure claude offers the needed
 * options, then judges the account from the tool's status text. Both the option check and the
 * account check go through one helper that runs the tool in a short-lived folder. An empty
 * optional means ready, and otherwise the string is the sentence to show. The only answer kept
 * between calls is a positive claude capability, held in the shared chat state.
 */
#include "src/notes_chat/ready.h"

#include "shell/core/json.h"
#include "src/ai/cli_lookup.h"
#include "src/ai/text.h"
#include "src/notes_chat/command.h"
#include "src/notes_chat/messages.h"
#include "src/notes_chat/run.h"
#include "src/notes_chat/run_dir.h"

namespace tessaro {
namespace {

// Runs the tool once with exactly `arguments`, locked down like a chat run in a run folder of
// its own, without input or request id, within the check limit. Answers standard output, a
// line feed and standard error whatever the exit code, or the run's failure text.
std::expected<std::string, std::string> run_account_cli(ChatState& state, bool is_codex, const std::string& tool_path,
                                                        const std::vector<std::string>& arguments,
                                                        const Environment& environment) {
  // The folder is removed when this local goes out of scope, so it has to stay alive until the
  // tool has ended.
  auto run_dir = make_chat_run_dir(state.run_counter, environment);
  if (!run_dir) return std::unexpected(run_dir.error());
  std::string home = chat_home_dir(environment);
  ChatCommand command = build_chat_command(tool_path, is_codex, (*run_dir)->path(), home,
                                           codex_home_dir(home, environment), std::nullopt, {}, environment);
  // Only the arguments are replaced; the program, environment and work folder stay as built for a
  // chat run.
  command.arguments = arguments;
  // Without a request id the run cannot be cancelled, so it lasts until the tool exits or the
  // check limit, 12 seconds by default, is reached.
  auto ran = run_chat_cli(state, command, std::nullopt, state.limits.check, std::nullopt);
  if (!ran) return std::unexpected(ran.error());
  // The line feed keeps the last word of one stream from joining the first word of the other and
  // forming a phrase the judges look for.
  return ran->output + "\n" + ran->errors;
}

}  // namespace

std::optional<std::string> judge_codex_account(std::string_view text) {
  std::string lowered = ascii_lower(text);
  // This test comes first, so a text that mentions an API key is refused even if it also holds the
  // accepted sentence.
  if (lowered.find("api key") != std::string::npos) return chatgpt_key_message();
  if (lowered.find("logged in using chatgpt") != std::string::npos) return std::nullopt;
  return connect_message(true);
}

std::optional<std::string> judge_claude_account(std::string_view text) {
  // Takes everything from the first "{" to the last "}", so plain text printed before or after the
  // status object does not spoil the parse.
  std::size_t open = text.find('{');
  std::size_t close = text.rfind('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return update_tool_message(false);
  }
  shell::Json value = shell::Json::parse(text.substr(open, close - open + 1), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return update_tool_message(false);
  if (!value.is_object()) return connect_message(false);
  auto logged_in = value.find("loggedIn");
  // A missing or non-boolean "loggedIn" counts as signed out, while a missing "authMethod" below
  // asks for an update instead.
  if (logged_in == value.end() || !logged_in->is_boolean() || !logged_in->get<bool>()) return connect_message(false);
  auto method = value.find("authMethod");
  if (method == value.end() || !method->is_string()) return update_tool_message(false);
  auto api_provider = value.find("apiProvider");
  // An absent or non-string provider passes as first party; only a string with another value leads
  // to the account type message.
  bool first_party =
      api_provider == value.end() || !api_provider->is_string() || api_provider->get<std::string>() == "firstParty";
  if (method->get<std::string>() == kClaudeWebDomain && first_party) return std::nullopt;
  return claude_account_type_message();
}

std::optional<std::string> check_chat_account(ChatState& state, bool is_codex, const std::string& tool_path,
                                              const Environment& environment) {
  auto text = run_account_cli(
      state, is_codex, tool_path,
      is_codex ? std::vector<std::string>{"login", "status"} : std::vector<std::string>{"auth", "status", "--json"},
      environment);
  // A run that failed or timed out has no text to judge, so its own failure sentence is handed on.
  if (!text) return text.error();
  return is_codex ? judge_codex_account(*text) : judge_claude_account(*text);
}

// The " <" after "--tools" demands an option that takes a value: "--allowed-tools <x>" does not
// match, because only one hyphen stands before "tools" there. A missing "--safe-mode" does not
// affect `supported`.
ClaudeCapability capability_in_help(std::string_view help) {
  return {
      .supported =
          help.find("--tools <") != std::string_view::npos && help.find("--setting-sources") != std::string_view::npos,
      .safe_mode = help.find("--safe-mode") != std::string_view::npos,
  };
}

ClaudeCapability check_claude_capability(ChatState& state, const std::string& tool_path,
                                         const Environment& environment) {
  // Calls that arrive before a positive answer is stored each run the tool themselves.
  if (auto known = state.claude_capability.get()) return *known;
  // A failed or timed-out run reads as a help text without the options.
  auto help = run_account_cli(state, false, tool_path, {"--help"}, environment);
  ClaudeCapability capability = capability_in_help(help ? *help : std::string());
  // Only a positive answer is kept: a tool updated while the program runs is checked again.
  if (capability.supported) state.claude_capability.store_first(capability);
  return capability;
}

// The steps go from cheap to costly and the first failure decides the answer. The first claude
// check can run the tool twice, for the help and for the status, so it may take about two check
// limits; codex needs one run.
std::optional<std::string> check_chat_ready(ChatState& state, std::string_view provider,
                                            const Environment& environment) {
  if (provider != "codex" && provider != "claude") return std::string(CHAT_FAILED_TEXT);
  bool is_codex = provider == "codex";
  auto tool = find_cli(provider, environment);
  if (!tool) return connect_message(is_codex);
  if (!is_codex && !check_claude_capability(state, *tool, environment).supported) return update_tool_message(false);
  return check_chat_account(state, is_codex, *tool, environment);
}

}  // namespace tessaro
