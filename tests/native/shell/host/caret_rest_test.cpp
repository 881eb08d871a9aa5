/*
 * Runs the clock on time points passed in, so no test waits. Keys go to input(), which tells
 * whether one woke a resting caret; due() is asked when a timer runs out and gives the time left,
 * or nothing once the caret rests.
 */
#include "shell/host/caret_rest.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using shell::CaretRestClock;

const CaretRestClock::Clock::time_point start{};

TEST(CaretRestClock, RestsOnceTheTimeoutHasPassedSinceTheLastInput) {
  CaretRestClock clock(10s);
  EXPECT_FALSE(clock.input(start)) << "a caret that has just got the focus blinks";
  // The timer set at the first input runs out 6 s after a key at 4 s: four more seconds to wait.
  EXPECT_FALSE(clock.input(start + 4s));
  ASSERT_EQ(clock.due(start + 10s), std::optional(4000ms));
  EXPECT_FALSE(clock.resting());
  EXPECT_EQ(clock.due(start + 14s), std::nullopt);
  EXPECT_TRUE(clock.resting());
}

TEST(CaretRestClock, AnInputWakesARestingCaretOnlyOnce) {
  CaretRestClock clock(10s);
  clock.input(start);
  ASSERT_EQ(clock.due(start + 10s), std::nullopt) << "the timeout itself is enough";
  EXPECT_TRUE(clock.input(start + 60s)) << "the first key after the rest starts the blinking again";
  EXPECT_FALSE(clock.input(start + 61s)) << "later keys find it blinking";
  // The wait counts from the latest key, at 61 s, so rest is due at 71 s and one second is left.
  EXPECT_EQ(clock.due(start + 70s), std::optional(1000ms));
  EXPECT_EQ(clock.due(start + 71s), std::nullopt);
}

TEST(CaretRestClock, ATimerThatRunsLateStillRests) {
  CaretRestClock clock(10s);
  clock.input(start);
  EXPECT_EQ(clock.due(start + 25s), std::nullopt);
  EXPECT_TRUE(clock.resting());
}

}  // namespace
