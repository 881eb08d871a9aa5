#include "src/ai/cli.h"

#include <thread>

#include "shell/process/spawn.h"
#include "shell/process/stream_io.h"
#include "src/ai/text.h"

namespace tessaro {
namespace {

constexpr const char* kCheckFailed = "No se pudo revisar el proveedor";
constexpr const char* kTooSlow = "El proveedor tardó demasiado en responder";
constexpr std::size_t kCliTextLimit = 32000;

// Only what is still in the pipes once the tool has ended is read, so this bounds memory
// only; a run writing more than a pipe holds reaches its time limit first.
constexpr std::size_t kStreamReadLimit = 1000000;

}  // namespace

void kill_cli(shell::ChildProcess& child) {
  child.kill_group();
  child.close_input();
  child.reap();
}

std::string combine_cli_streams(const std::string& output, const std::string& errors) {
  std::string_view out = is_valid_utf8(output) ? std::string_view(output) : std::string_view();
  std::string_view err = is_valid_utf8(errors) ? std::string_view(errors) : std::string_view();
  std::string text(out);
  if (!out.empty() && !err.empty()) text += '\n';
  text += err;
  text.resize(char_boundary_at_or_below(text, kCliTextLimit));
  return text;
}

std::expected<CliOutput, std::string> run_cli(const std::string& path, const std::vector<std::string>& arguments,
                                              std::chrono::milliseconds limit) {
  auto started = shell::spawn_process({.program = path, .arguments = arguments});
  if (!started) return std::unexpected(kCheckFailed);
  shell::ChildProcess& child = **started;

  const auto start = std::chrono::steady_clock::now();
  int exit_code;
  for (;;) {
    auto ended = child.poll_exit();
    if (!ended) {
      kill_cli(child);
      return std::unexpected(kCheckFailed);
    }
    if (*ended) {
      exit_code = **ended;
      break;
    }
    if (std::chrono::steady_clock::now() - start >= limit) {
      kill_cli(child);
      return std::unexpected(kTooSlow);
    }
    std::this_thread::sleep_for(kCliPoll);
  }

  // Whatever the tool left running in its group could hold the pipes open for ever; it goes
  // with the tool, so the reads below end.
  child.kill_group();
  shell::UniqueFd output = child.take_output();
  shell::UniqueFd errors = child.take_errors();
  std::string out = shell::read_capped(output.get(), kStreamReadLimit).bytes;
  std::string err = shell::read_capped(errors.get(), kStreamReadLimit).bytes;
  child.reap();
  return CliOutput{combine_cli_streams(out, err), exit_code == 0};
}

}  // namespace tessaro
