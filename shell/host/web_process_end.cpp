/*
 * Chooses what follows the end of a web process: nothing, a reload, or giving up. The free
 * function holds the rule and keeps no state; ReloadGuard feeds it the count of recent reloads and
 * its own flag, then records the answer, so asking on_end also counts.
 */
#include "shell/host/web_process_end.h"

namespace shell {

const char* to_string(WebProcessEnd end) {
  switch (end) {
    case WebProcessEnd::Crashed: return "crashed";
    case WebProcessEnd::ExceededMemoryLimit: return "exceeded-memory-limit";
    case WebProcessEnd::EndedByProgram: return "ended-by-program";
  }
  return "unknown";
}

const char* to_string(WebProcessEndAction action) {
  switch (action) {
    case WebProcessEndAction::Nothing: return "nothing";
    case WebProcessEndAction::Reload: return "reload";
    case WebProcessEndAction::GiveUp: return "give-up";
  }
  return "unknown";
}

WebProcessEndAction decide_web_process_end(WebProcessEnd end, bool closing, bool gave_up, int recent_reloads) {
  if (closing || end == WebProcessEnd::EndedByProgram) return WebProcessEndAction::Nothing;
  // Once given up the window shows its message; another end (of the message's own process)
  // changes nothing.
  if (gave_up) return WebProcessEndAction::Nothing;
  if (recent_reloads >= kMaxReloadsInSpan) return WebProcessEndAction::GiveUp;
  return WebProcessEndAction::Reload;
}

WebProcessEndAction ReloadGuard::on_end(WebProcessEnd end, bool closing, Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= kReloadSpan) reloads_.pop_front();
  auto action = decide_web_process_end(end, closing, gave_up_, static_cast<int>(reloads_.size()));
  // Ends at 0, 10 and 20 s each reload and one at 30 s gives up. Had it come at 60 s instead, the
  // reload of 0 s would have been dropped first, leaving two.
  if (action == WebProcessEndAction::Reload) reloads_.push_back(now);
  if (action == WebProcessEndAction::GiveUp) gave_up_ = true;
  return action;
}

}  // namespace shell
