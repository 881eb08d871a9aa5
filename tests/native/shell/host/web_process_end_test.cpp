// What a window does when its web process ends: reload, give up after too many, or nothing.
#include "shell/host/web_process_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::WebProcessEnd;
using Action = shell::WebProcessEndAction;
using namespace std::chrono_literals;

TEST(WebProcessEnd, Decision) {
  struct Row {
    WebProcessEnd end;
    bool closing;
    bool gave_up;
    int recent_reloads;
    Action action;
  } rows[] = {
      // A crash or the memory limit loads the page again while reloads are left.
      {WebProcessEnd::Crashed, false, false, 0, Action::Reload},
      {WebProcessEnd::ExceededMemoryLimit, false, false, 0, Action::Reload},
      {WebProcessEnd::Crashed, false, false, shell::kMaxReloadsInSpan - 1, Action::Reload},
      // Then the window stops trying.
      {WebProcessEnd::Crashed, false, false, shell::kMaxReloadsInSpan, Action::GiveUp},
      {WebProcessEnd::ExceededMemoryLimit, false, false, shell::kMaxReloadsInSpan + 4, Action::GiveUp},
      // Given up once, nothing more happens, not even another message.
      {WebProcessEnd::Crashed, false, true, 0, Action::Nothing},
      // The program's own doing, or a window that is going: nothing to repair.
      {WebProcessEnd::EndedByProgram, false, false, 0, Action::Nothing},
      {WebProcessEnd::Crashed, true, false, 0, Action::Nothing},
      {WebProcessEnd::ExceededMemoryLimit, true, false, shell::kMaxReloadsInSpan, Action::Nothing},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(shell::decide_web_process_end(row.end, row.closing, row.gave_up, row.recent_reloads), row.action)
        << to_string(row.end) << " closing " << row.closing << " gave up " << row.gave_up << " reloads "
        << row.recent_reloads;
  }
}

// The actions of one window's guard for crashes at the given seconds after a start.
std::vector<std::string> actions_for_crashes_at(const std::vector<int>& seconds) {
  shell::ReloadGuard guard;
  const auto start = shell::ReloadGuard::Clock::time_point{} + 1000s;
  std::vector<std::string> actions;
  actions.reserve(seconds.size());
  for (int at : seconds) {
    actions.emplace_back(to_string(guard.on_end(WebProcessEnd::Crashed, false, start + std::chrono::seconds(at))));
  }
  return actions;
}

TEST(WebProcessEnd, AGuardCountsReloadsWithinAMinute) {
  using Actions = std::vector<std::string>;
  // A page that ends its process on every load: three reloads, then a message, then nothing.
  EXPECT_EQ(actions_for_crashes_at({0, 2, 4, 6, 8}), (Actions{"reload", "reload", "reload", "give-up", "nothing"}));
  // One every 15 s: the fourth falls within a minute of the first.
  EXPECT_EQ(actions_for_crashes_at({0, 15, 30, 45}), (Actions{"reload", "reload", "reload", "give-up"}));
  // One every 25 s never has three others within a minute: a rare crash is always repaired.
  EXPECT_EQ(actions_for_crashes_at({0, 25, 50, 75, 100, 125, 150}), Actions(7, "reload"));
  // A minute after a burst the window has its reloads again.
  EXPECT_EQ(actions_for_crashes_at({0, 1, 2, 62, 63, 64}), Actions(6, "reload"));
}

TEST(WebProcessEnd, EndsThatReloadNothingDoNotCount) {
  shell::ReloadGuard guard;
  const auto now = shell::ReloadGuard::Clock::time_point{} + 1000s;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(guard.on_end(WebProcessEnd::EndedByProgram, false, now), Action::Nothing);
    EXPECT_EQ(guard.on_end(WebProcessEnd::Crashed, true, now), Action::Nothing);
  }
  for (int i = 0; i < shell::kMaxReloadsInSpan; ++i)
    EXPECT_EQ(guard.on_end(WebProcessEnd::Crashed, false, now), Action::Reload);
  EXPECT_EQ(guard.on_end(WebProcessEnd::Crashed, false, now), Action::GiveUp);
}

}  // namespace
