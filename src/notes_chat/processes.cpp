#include "src/notes_chat/processes.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

namespace tessaro {

void record_chat_process(ChatProcesses& processes, pid_t id) {
  processes.with([&](std::vector<pid_t>& ids) { ids.push_back(id); });
}

void unrecord_chat_process(ChatProcesses& processes, pid_t id) {
  processes.with([&](std::vector<pid_t>& ids) { std::erase(ids, id); });
}

void kill_chat_processes(ChatProcesses& processes) {
  processes.with([](std::vector<pid_t>& ids) {
    std::vector<pid_t> taken = std::exchange(ids, {});
    for (pid_t id : taken) {
      // A run unrecords its tool before reaping it, so a recorded id still names this
      // program's child (running or a zombie) and its group cannot belong to anyone else.
      ::kill(-id, SIGKILL);
      siginfo_t info{};
      while (::waitid(P_PID, static_cast<id_t>(id), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
      }
    }
  });
}

}  // namespace tessaro
