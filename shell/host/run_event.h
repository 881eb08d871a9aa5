// What the window host tells the program's run-event hook.
#pragma once

#include <string>

namespace shell {

enum class RunEventKind {
  Ready,            // the loop runs and the configured windows were created
  WindowDestroyed,  // a window is gone; `label` names it
  ExitRequested,    // the last window is gone
  Exit,             // the loop has ended: the last event
};

struct RunEvent {
  RunEventKind kind;
  std::string label;
};

const char* to_string(RunEventKind kind);

}  // namespace shell
