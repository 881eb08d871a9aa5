#include "src/notes_chat/run.h"

#include <future>
#include <memory>
#include <thread>

#include "shell/core/file_descriptor.h"
#include "shell/process/spawn.h"
#include "shell/process/stream_io.h"
#include "src/ai/cli.h"
#include "src/ai/text.h"

namespace tessaro {
namespace {

constexpr const char* kChatTooSlowText = "La IA tardó demasiado en responder. Volvé a intentarlo.";
constexpr std::size_t kChatErrorsLimit = 200000;

// Keeps the tool in the chat processes while the run owns it. Declared after the tool, so it
// unrecords before the tool is reaped on every way out, exceptions included.
class RecordedTool {
 public:
  RecordedTool(ChatProcesses& processes, pid_t id) : processes_(processes), id_(id) {
    record_chat_process(processes_, id_);
  }
  ~RecordedTool() { release(); }
  RecordedTool(const RecordedTool&) = delete;
  RecordedTool& operator=(const RecordedTool&) = delete;

  void release() {
    if (id_ == 0) return;
    unrecord_chat_process(processes_, id_);
    id_ = 0;
  }

 private:
  ChatProcesses& processes_;
  pid_t id_;
};

// One stream read up to its limit on a thread of its own, which then closes the program's end,
// so a tool that goes on writing past the limit gets a failed write rather than a full pipe.
// The thread is declared last, so it goes first: dropping the reader stops it and waits for
// its end, which a pipe held open by something outside the tool's group cannot delay.
struct StreamReader {
  std::future<std::string> text;
  std::jthread thread;
};

StreamReader start_stream_reader(shell::UniqueFd stream, std::size_t limit) {
  std::promise<std::string> promise;
  StreamReader reader{promise.get_future(), {}};
  reader.thread = shell::start_stoppable(
      [stream = std::move(stream), limit, promise = std::move(promise)](const shell::StopSignal& stop) mutable {
        try {
          std::string bytes = shell::read_capped(stream.get(), limit, &stop).bytes;
          stream.reset();
          promise.set_value(is_valid_utf8(bytes) ? std::move(bytes) : std::string());
        } catch (...) {
          promise.set_value(std::string());
        }
      });
  return reader;
}

// Dropping the writer stops it and waits for its end, as for the readers.
std::jthread start_prompt_writer(shell::UniqueFd input, std::string bytes) {
  return shell::start_stoppable([input = std::move(input), bytes = std::move(bytes)](const shell::StopSignal& stop) {
    // A tool that closed its input early makes this fail; the run goes on without it.
    (void)shell::write_until_stopped(input.get(), bytes, stop);
  });
}

std::vector<std::string> environment_entries(const ChatCommand& command) {
  std::vector<std::string> entries;
  entries.reserve(command.environment.size());
  for (const auto& [name, value] : command.environment) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

std::expected<ChatRunOutput, std::string> run_chat_cli(ChatState& state, const ChatCommand& command,
                                                       const std::optional<std::string>& prompt,
                                                       std::chrono::milliseconds limit,
                                                       const std::optional<std::string>& request) {
  shell::SpawnRequest spawn{
      .program = command.program,
      .arguments = command.arguments,
      .environment = environment_entries(command),
      .work_folder = command.work_folder,
      .input = prompt ? shell::ToolInput::Pipe : shell::ToolInput::NullDevice,
  };
  auto cancelled = [&] { return request && is_request_cancelled(state.cancelled, *request); };
  if (cancelled()) return std::unexpected(kCancelledText);

  auto started = shell::spawn_process(spawn);
  if (!started) return std::unexpected(CHAT_FAILED_TEXT);
  std::unique_ptr<shell::ChildProcess> tool = std::move(*started);
  RecordedTool recorded(state.processes, tool->id());
  auto end_tool = [&] {
    recorded.release();
    kill_cli(*tool);
  };

  // Declared after the tool and its record, so on every way out they are stopped and joined first.
  std::jthread writer;
  if (prompt) writer = start_prompt_writer(tool->take_input(), *prompt);
  StreamReader output = start_stream_reader(tool->take_output(), kChatOutputLimit);
  StreamReader errors = start_stream_reader(tool->take_errors(), kChatErrorsLimit);

  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (cancelled()) {
      end_tool();
      return std::unexpected(kCancelledText);
    }
    auto ended = tool->poll_exit();
    if (!ended) {
      end_tool();
      return std::unexpected(kChatTooSlowText);
    }
    if (*ended) {
      int exit_code = **ended;
      // Whatever the tool left behind in its group goes with it, so the readers see the end
      // of their streams. Something that left the group could still hold a pipe open: the
      // readers are waited for only until the time limit, which bounds the whole run.
      end_tool();
      const auto deadline = start + limit;
      if (output.text.wait_until(deadline) != std::future_status::ready ||
          errors.text.wait_until(deadline) != std::future_status::ready) {
        return std::unexpected(kChatTooSlowText);
      }
      return ChatRunOutput{output.text.get(), exit_code == 0, errors.text.get()};
    }
    if (std::chrono::steady_clock::now() - start >= limit) {
      end_tool();
      return std::unexpected(kChatTooSlowText);
    }
    std::this_thread::sleep_for(kChatPoll);
  }
}

}  // namespace tessaro
