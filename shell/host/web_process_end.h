// What a window does when the web process behind its page ends: the page is loaded again, so
// that the window is not left blank, unless the program itself ended the process or the page
// keeps ending it, which reloading would only repeat.
#pragma once

#include <chrono>
#include <deque>

namespace shell {

/// Why the web process of a view ended, as WebKit reports it.
enum class WebProcessEnd {
  Crashed,
  ExceededMemoryLimit,
  EndedByProgram,  // the program asked WebKit to end it
};

enum class WebProcessEndAction {
  Nothing,  // the program ended it, or the window is going anyway
  Reload,   // load the window's page again
  GiveUp,   // show a plain message in place of the page and load nothing more
};

const char* to_string(WebProcessEnd end);
const char* to_string(WebProcessEndAction action);

/// Reloads allowed within kReloadSpan; the end after them gives up.
inline constexpr int kMaxReloadsInSpan = 3;
inline constexpr std::chrono::seconds kReloadSpan{60};

/// The decision alone. `closing`: the window is being destroyed or the program is ending.
/// `gave_up`: an earlier end gave up. `recent_reloads`: reloads within the last kReloadSpan.
WebProcessEndAction decide_web_process_end(WebProcessEnd end, bool closing, bool gave_up, int recent_reloads);

/// One window's record of reloads, so that a page that ends its process on every load is not
/// loaded for ever: decides each end and remembers the reloads and the giving up it answers.
class ReloadGuard {
 public:
  using Clock = std::chrono::steady_clock;

  WebProcessEndAction on_end(WebProcessEnd end, bool closing, Clock::time_point now);

 private:
  std::deque<Clock::time_point> reloads_;  // within kReloadSpan of the last end, oldest first
  bool gave_up_ = false;
};

}  // namespace shell
