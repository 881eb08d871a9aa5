#include "src/ai/login.h"

#include <fcntl.h>

#include <system_error>

#include "shell/core/file_descriptor.h"
#include "shell/process/line_reader.h"
#include "shell/process/spawn.h"
#include "src/ai/cli.h"
#include "src/ai/cli_lookup.h"
#include "src/ai/text.h"

namespace tessaro {
namespace {

constexpr std::size_t kReadBuffer = 8192;
// Far above any sign-in line; a longer one cannot hold a usable address anyway.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kLongestCode = 512;

// The reader owns its pipe end and a share of the progress; it ends with the stream, or when
// its owner stops it.
std::jthread start_reader(shell::UniqueFd stream, std::shared_ptr<Guarded<LoginProgress>> progress) {
  return shell::start_stoppable(
      [stream = std::move(stream), progress = std::move(progress)](const shell::StopSignal& stop) {
        read_login_output(stream.get(), *progress, &stop);
      });
}

// The shape test of a pasted code, already trimmed: 1 to 512 bytes of 33 to 126.
bool is_login_code(std::string_view code) {
  if (code.empty() || code.size() > kLongestCode) return false;
  for (char c : code) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 33 || byte > 126) return false;
  }
  return true;
}

// The shape test of a sign-in address: 8 to 2,048 bytes, "https://" first, no control
// character (below 32, or 127 to 159).
bool is_openable_login_url(std::string_view url) {
  if (url.size() < 8 || url.size() > kLoginUrlLimit || !url.starts_with("https://")) return false;
  for (std::size_t at = 0; at < url.size();) {
    auto c = decode_char(url, at);
    if (!c) return false;
    if (c->value < 32 || (c->value >= 127 && c->value <= 159)) return false;
    at += c->length;
  }
  return true;
}

}  // namespace

shell::OrderedJson to_json(const LoginState& state) {
  shell::OrderedJson json = shell::OrderedJson::object();
  json["active"] = state.active;
  json["provider"] = state.provider;
  json["needsCode"] = state.needs_code;
  json["loginUrl"] = state.login_url;
  json["codeRejected"] = state.code_rejected;
  return json;
}

void read_login_output(int stream, Guarded<LoginProgress>& progress, const shell::StopSignal* stop) {
  shell::LineReader reader(stream, kReadBuffer, kLongestLine, stop);
  std::string line;
  while (reader.next(line) == shell::LineReader::Next::Line) {
    if (!is_valid_utf8(line)) return;
    // A failed progress lock skips the line; the reading goes on so the tool never blocks.
    progress.with([&](LoginProgress& value) { apply_login_line(value, line); });
  }
}

std::expected<void, std::string> start_login(LoginSlot& slot, std::string_view provider,
                                             const Environment& environment) {
  if (provider != "codex" && provider != "claude") return std::unexpected("Ese proveedor no está disponible");
  auto tool = find_cli(provider, environment);
  if (!tool) return std::unexpected("Primero instalá la aplicación del proveedor");

  bool needs_code = provider == "claude";
  auto started = shell::spawn_process({
      .program = *tool,
      .arguments = needs_code ? std::vector<std::string>{"auth", "login"} : std::vector<std::string>{"login"},
      .input = needs_code ? shell::ToolInput::Pipe : shell::ToolInput::NullDevice,
  });
  if (!started) return std::unexpected("No se pudo abrir el inicio de sesión");
  std::unique_ptr<shell::ChildProcess> child = std::move(*started);
  // The code is written on the main thread: a tool that stops reading must make that write
  // fail, not freeze the window. A code line is far below PIPE_BUF, so it goes whole or not.
  if (needs_code) ::fcntl(child->input_fd(), F_SETFL, ::fcntl(child->input_fd(), F_GETFL) | O_NONBLOCK);

  auto progress = std::make_shared<Guarded<LoginProgress>>();
  std::jthread output_reader;
  std::jthread errors_reader;
  try {
    output_reader = start_reader(child->take_output(), progress);
    errors_reader = start_reader(child->take_errors(), progress);
  } catch (const std::system_error&) {
    // A reader already started is stopped and joined on the way out, then `child` ends the tool.
    return std::unexpected("No se pudo abrir el inicio de sesión");
  }

  LoginSession fresh{std::move(child), std::string(provider),    std::move(progress),
                     needs_code,       std::move(output_reader), std::move(errors_reader)};
  bool recorded = slot.with([&](std::optional<LoginSession>& session) {
    if (session) kill_cli(*session->tool);
    session = std::move(fresh);
  });
  // Unrecorded, the new tool would wait for ever; it ends here with `fresh`.
  if (!recorded) return std::unexpected("No se pudo iniciar la conexión");
  return {};
}

std::expected<LoginState, std::string> login_state(LoginSlot& slot) {
  std::expected<LoginState, std::string> answer = std::unexpected("No se pudo revisar la conexión");
  slot.with([&](std::optional<LoginSession>& session) {
    if (!session) {
      answer = LoginState{};
      return;
    }
    auto ended = session->tool->poll_exit();
    if (!ended) return;
    if (*ended) {
      LoginState gone{.provider = session->provider};
      kill_cli(*session->tool);
      session.reset();
      answer = gone;
      return;
    }
    LoginState running{.active = true, .provider = session->provider, .needs_code = session->needs_code};
    session->progress->with([&](LoginProgress& progress) {
      running.login_url = progress.login_url;
      running.code_rejected = progress.code_rejected;
    });
    answer = running;
  });
  return answer;
}

std::expected<void, std::string> send_login_code(LoginSlot& slot, std::string_view code) {
  std::string_view trimmed = trim_white_space(code);
  if (!is_login_code(trimmed)) return std::unexpected("Ese código no tiene la forma esperada");
  std::expected<void, std::string> answer = std::unexpected("No se pudo entregar el código");
  slot.with([&](std::optional<LoginSession>& session) {
    if (!session) {
      answer = std::unexpected("No hay una conexión esperando un código");
      return;
    }
    if (session->tool->input_fd() < 0) {
      answer = std::unexpected("Este proveedor no pide código");
      return;
    }
    session->progress->with([](LoginProgress& progress) { progress.code_rejected = false; });
    std::string line = std::string(trimmed) + "\n";
    if (!shell::write_all(session->tool->input_fd(), line)) {
      answer = std::unexpected("No se pudo entregar el código; probá conectar de nuevo");
      return;
    }
    answer = {};
  });
  return answer;
}

std::expected<void, std::string> open_login_url(std::string_view url, const UrlOpener& open) {
  if (!is_openable_login_url(url)) return std::unexpected("La dirección de acceso no es válida");
  if (!open(url)) return std::unexpected("No se pudo abrir la página de acceso");
  return {};
}

void end_login_session(LoginSlot& slot) {
  slot.with([](std::optional<LoginSession>& session) {
    if (!session) return;
    kill_cli(*session->tool);
    session.reset();
  });
}

}  // namespace tessaro
