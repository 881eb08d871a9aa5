/*
 * Looks up a provider's command-line tool, runs it once for its version and once for its sign-in
 * status, and builds one reply from both outputs. The lookup comes first because both runs need
 * the tool it finds. A missing tool is an ordinary reply and a failed version run only leaves that
 * field empty, while a status run that gives no result turns the whole answer into an error. Codex
 * is judged by phrases in its text, claude by a JSON member.
 */
#include "src/ai/status.h"

#include "src/ai/cli.h"
#include "src/ai/cli_lookup.h"
#include "src/ai/text.h"

namespace tessaro {
namespace {

// Kept in small letters because the searched text is lowered first; a phrase with a capital would
// never match.
constexpr std::string_view kSignedOutPhrases[] = {"not logged", "logged out", "please log in", "login required"};
constexpr std::size_t kVersionChars = 120;

// The first non-blank line of a version output, trimmed, at most 120 characters.
std::string version_line(std::string_view text) {
  while (true) {
    std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    std::string_view trimmed = trim_white_space(line);
    if (!trimmed.empty()) return std::string(first_chars(trimmed, kVersionChars));
    if (feed == std::string_view::npos) return {};
    // The feed goes too, so the next search starts on a new line: "\n v1.2\n" gives a blank line,
    // then "v1.2".
    text.remove_prefix(feed + 1);
  }
}

// Whether codex's `login status` text holds none of its signed-out phrases.
bool codex_text_signed_in(std::string_view text) {
  std::string lowered = ascii_lower(text);
  for (auto phrase : kSignedOutPhrases) {
    if (lowered.find(phrase) != std::string::npos) return false;
  }
  return true;
}

}  // namespace

shell::OrderedJson to_json(const ProviderStatus& status) {
  shell::OrderedJson json = shell::OrderedJson::object();
  json["provider"] = status.provider;
  json["installed"] = status.installed;
  json["authenticated"] = status.authenticated;
  json["version"] = status.version;
  json["message"] = status.message;
  return json;
}

bool claude_signed_in(std::string_view text) {
  std::size_t brace = text.find('{');
  // Starting at the first brace skips any notices printed before the JSON.
  std::string_view piece = brace == std::string_view::npos ? text : text.substr(brace);
  // The library's reader takes one value followed only by spaces, tabs, line feeds and
  // carriage returns, and refuses anything else after it.
  shell::Json parsed = shell::Json::parse(piece, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    auto member = parsed.find("loggedIn");
    // A boolean settles the answer, so a false here is not overruled by the text search below.
    if (member != parsed.end() && member->is_boolean()) return member->get<bool>();
  }
  // Squashing lets "loggedIn" : true match despite its spaces, even when trailing text made the
  // parse fail.
  std::string squashed;
  for (char c : ascii_lower(text)) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') squashed += c;
  }
  return squashed.find("\"loggedin\":true") != std::string::npos;
}

std::expected<ProviderStatus, std::string> provider_status(std::string_view provider, const Environment& environment,
                                                           StatusLimits limits) {
  if (provider != "codex" && provider != "claude") return std::unexpected("Ese proveedor no está disponible");
  ProviderStatus status{.provider = std::string(provider)};
  auto tool = find_cli(provider, environment);
  if (!tool) {
    status.message = "No está instalado";
    return status;
  }
  status.installed = true;

  if (auto version = run_cli(*tool, {"--version"}, limits.version)) status.version = version_line(version->text);

  bool codex = provider == "codex";
  auto checked =
      run_cli(*tool, codex ? std::vector<std::string>{"login", "status"} : std::vector<std::string>{"auth", "status"},
              limits.status);
  if (!checked) return std::unexpected(checked.error());
  // Text without a signed-out phrase, even empty text, passes the codex check, so the run's own
  // success is required first.
  status.authenticated =
      checked->success && (codex ? codex_text_signed_in(checked->text) : claude_signed_in(checked->text));
  status.message = status.authenticated ? "Conectado en esta computadora" : "Falta conectar la cuenta";
  return status;
}

}  // namespace tessaro
