#include "shell/process/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

namespace shell {
namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Result<Pipe> make_pipe() {
  int ends[2];
  // Close-on-exec on both ends: a tool started by another thread at the same moment must not
  // inherit them, or this tool's end-of-stream would wait for that one too.
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail("could not make a pipe", errno);
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// The C argument and environment arrays point into the request's own strings.
std::vector<char*> c_strings(const std::vector<std::string>& texts, const std::string* first) {
  std::vector<char*> out;
  out.reserve(texts.size() + 2);
  if (first) out.push_back(const_cast<char*>(first->c_str()));
  for (const auto& text : texts) out.push_back(const_cast<char*>(text.c_str()));
  out.push_back(nullptr);
  return out;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Answers 0, or the error number of the first step that could not be prepared.
int prepare(SpawnSetup& setup, const SpawnRequest& request, int input, int output, int errors) {
  auto* actions = setup.actions();
  int failed = input >= 0 ? posix_spawn_file_actions_adddup2(actions, input, STDIN_FILENO)
                          : posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (failed != 0) return failed;
  if ((failed = posix_spawn_file_actions_adddup2(actions, output, STDOUT_FILENO)) != 0) return failed;
  if ((failed = posix_spawn_file_actions_adddup2(actions, errors, STDERR_FILENO)) != 0) return failed;
  // Descriptors opened elsewhere in the program without close-on-exec stay out of the tool.
  if ((failed = posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1)) != 0) return failed;
  if (request.work_folder &&
      (failed = posix_spawn_file_actions_addchdir_np(actions, request.work_folder->c_str())) != 0) {
    return failed;
  }

  auto* attributes = setup.attributes();
  sigset_t defaults;
  sigset_t empty;
  sigemptyset(&defaults);
  // The program ignores SIGPIPE, and an ignored signal would stay ignored across exec.
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  if ((failed = posix_spawnattr_setsigdefault(attributes, &defaults)) != 0) return failed;
  if ((failed = posix_spawnattr_setsigmask(attributes, &empty)) != 0) return failed;
  if ((failed = posix_spawnattr_setpgroup(attributes, 0)) != 0) return failed;
  return posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

}  // namespace

Result<std::unique_ptr<ChildProcess>> spawn_process(const SpawnRequest& request) {
  std::optional<Pipe> input;
  if (request.input == ToolInput::Pipe) {
    auto made = make_pipe();
    if (!made) return std::unexpected(made.error());
    input = std::move(*made);
  }
  auto output = make_pipe();
  if (!output) return std::unexpected(output.error());
  auto errors = make_pipe();
  if (!errors) return std::unexpected(errors.error());

  SpawnSetup setup;
  int failed = prepare(setup, request, input ? input->read.get() : -1, output->write.get(), errors->write.get());
  if (failed != 0) return fail("could not prepare the process", failed);

  auto argv = c_strings(request.arguments, &request.program);
  std::vector<char*> envp;
  if (request.environment) envp = c_strings(*request.environment, nullptr);
  char** environment = request.environment ? envp.data() : ::environ;

  pid_t pid = 0;
  // glibc reports a failed chdir or exec of the new process as the call's own error.
  failed = ::posix_spawn(&pid, request.program.c_str(), setup.actions(), setup.attributes(), argv.data(), environment);
  if (failed != 0) return fail("could not start " + request.program, failed);

  // The tool holds its own ends now; the program keeps only the other ones.
  return std::make_unique<ChildProcess>(pid, input ? std::move(input->write) : UniqueFd(), std::move(output->read),
                                        std::move(errors->read));
}

}  // namespace shell
