// A window's transient user activation, kept as browsers keep theirs: a press of the user's in
// the window (a key, a mouse button, a touch) activates it for a short while, and opening an
// outside address uses the activation up. Only the window's own input events set it, never an
// event that a page script makes.
#pragma once

#include <chrono>
#include <optional>

namespace shell {

/// How long a press keeps its window activated: the figure browsers use for transient activation
/// (5 s). The page asks to open an address from the click or key handler itself, within
/// milliseconds; the margin is for a loaded machine, and using the activation up keeps one press
/// from opening more than one address however long the span.
inline constexpr std::chrono::milliseconds kUserActivationLifespan{5000};

/// One window's activation; used on the main thread only, where its input arrives.
class UserActivation {
 public:
  using Clock = std::chrono::steady_clock;

  /// A press of the user's at `at`.
  void record(Clock::time_point at) { pressed_ = at; }

  /// Whether a press came less than kUserActivationLifespan before `now` and was not used yet;
  /// a yes uses it up.
  bool take(Clock::time_point now);

 private:
  std::optional<Clock::time_point> pressed_;
};

}  // namespace shell
