/*
 * Spends the last recorded press, stale or not: 4999 ms passes, 5000 fails.
 */
#include "shell/host/user_activation.h"

namespace shell {

bool UserActivation::take(Clock::time_point now) {
  if (!pressed_) return false;
  const bool fresh = now - *pressed_ < kUserActivationLifespan;
  pressed_.reset();
  return fresh;
}

}  // namespace shell
