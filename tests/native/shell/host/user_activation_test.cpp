/*
 * Checks that a recorded press lets take() succeed once, and only before its lifespan has run out.
 * Times are arguments, so the limit can be tested to the millisecond.
 */
#include "shell/host/user_activation.h"

#include <gtest/gtest.h>

namespace {

using shell::UserActivation;
using namespace std::chrono_literals;

TEST(UserActivation, APressOpensOneAddressWithinItsLifespan) {
  const UserActivation::Clock::time_point start{};
  struct Case {
    const char* what;
    std::chrono::milliseconds pressed_after;  // none when negative
    std::chrono::milliseconds asked_after;
    bool taken;
  } cases[] = {
      {"no press yet", -1ms, 0ms, false},
      {"from the click handler itself", 0ms, 3ms, true},
      {"just inside the lifespan", 0ms, shell::kUserActivationLifespan - 1ms, true},
      {"at the end of the lifespan", 0ms, shell::kUserActivationLifespan, false},
      {"long after", 0ms, 60s, false},
  };
  for (const Case& c : cases) {
    UserActivation activation;
    // A negative time leaves the activation without any press, while 0 ms is a real press at the
    // start.
    if (c.pressed_after >= 0ms) activation.record(start + c.pressed_after);
    EXPECT_EQ(activation.take(start + c.asked_after), c.taken) << c.what;
    EXPECT_FALSE(activation.take(start + c.asked_after)) << c.what << ": a press is used once";
  }
}

TEST(UserActivation, ALaterPressRenewsIt) {
  const UserActivation::Clock::time_point start{};
  UserActivation activation;
  activation.record(start);
  activation.record(start + 4s);
  // This is eight seconds after the first press but four after the second, which is the one that
  // counts.
  EXPECT_TRUE(activation.take(start + 8s));
}

}  // namespace
