#include "shell/host/window_host.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// A host whose event loop never ran: no display is needed, and every call from another thread
// finds the loop stopped, as a task does that ends after the last window has gone.
class StoppedHost : public ::testing::Test {
 protected:
  template <class F>
  auto from_another_thread(F call) {
    return std::async(std::launch::async, call).get();
  }

  config::AppConfig config_{};
  shell::WindowHost host_{config_,
                          nullptr,
                          {},
                          std::make_shared<shell::StateRegistry>(),
                          std::make_shared<shell::FileScopes>("/nonexistent")};
};

TEST_F(StoppedHost, CallsThatAnswerAStatusFailWhenTheLoopIsNotRunning) {
  auto emitted = from_another_thread([&] { return host_.emit_to_label("main", "e", nullptr); });
  ASSERT_FALSE(emitted) << "an event that was never sent must not read as sent";
  EXPECT_EQ(emitted.error().message, "the event loop is not running");

  EXPECT_FALSE(from_another_thread([&] { return host_.request_window("main", shell::WindowRequest::Focus); }));
  EXPECT_FALSE(from_another_thread([&] { return host_.is_focused("main"); }));
  EXPECT_FALSE(from_another_thread([&] { return host_.window_by_label("main"); }));
  EXPECT_TRUE(from_another_thread([&] { return host_.web_view_windows(); }).empty());
}

}  // namespace
