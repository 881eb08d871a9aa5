/*
 * Calls the window service directly, without a router, and checks what it asks of the application.
 * call() builds a request for a chosen window, runs it against the fake application and waits for
 * the reply. The tests then compare the reply with the state kept in the fake: the window requests
 * it recorded and the labels marked as reloaded after a crash.
 */
#include <gtest/gtest.h>

#include "shell/services/core_services.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;
using shell::WindowRequest;

struct Answer {
  bool ok;
  Json value;
};

class WindowServiceTest : public ::testing::Test {
 protected:
  // The window defaults to a folder window, so a test names main only where the caller's label
  // matters.
  Answer call(std::string_view command, Json args, std::string window = "carpeta-2") {
    testing_support::ReplyCapture capture;
    service_->call(
        command,
        {"plugin:window|" + std::string(command), std::move(args), std::move(window), &app_, capture.replier()}, {});
    auto reply = capture.wait();
    EXPECT_TRUE(reply) << command;
    // A missing reply becomes a failed answer with a null value, so the test reports it and goes
    // on without reading an empty optional.
    return reply ? Answer{reply->ok, reply->value} : Answer{false, nullptr};
  }

  testing_support::FakeApp app_;
  std::unique_ptr<shell::ShellService> service_ = shell::make_window_service();
};

TEST_F(WindowServiceTest, CompositingIsAskedOfTheCallingWindowOnly) {
  EXPECT_TRUE(call("set_compositing", {{"value", true}}).ok);
  EXPECT_TRUE(call("set_compositing", {{"value", false}}, "main").ok);
  EXPECT_EQ(app_.requests,
            (std::vector<std::pair<std::string, WindowRequest>>{{"carpeta-2", WindowRequest::StartCompositing},
                                                                {"main", WindowRequest::StopCompositing}}));
}

TEST_F(WindowServiceTest, CompositingWithoutABooleanIsRefusedAndRequestsNothing) {
  // The text "true" and the number 1 are refused as well: nothing is converted to a boolean.
  for (const Json& args : {Json::object(), Json{{"value", "true"}}, Json{{"value", 1}}, Json{{"value", nullptr}}}) {
    auto answer = call("set_compositing", args);
    EXPECT_FALSE(answer.ok) << args.dump();
    EXPECT_EQ(answer.value, "argument `value` must be a boolean") << args.dump();
  }
  EXPECT_TRUE(app_.requests.empty());
}

TEST_F(WindowServiceTest, ACrashReloadIsToldOnceToItsOwnWindow) {
  app_.crash_reloaded = {"main"};
  auto other = call("take_crash_reload", Json::object(), "carpeta-2");
  EXPECT_TRUE(other.ok);
  EXPECT_EQ(other.value, false);
  auto first = call("take_crash_reload", Json::object(), "main");
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.value, true);
  // The first call from main used up the mark, so the second one answers false. The earlier call
  // from carpeta-2 did not use it up.
  EXPECT_EQ(call("take_crash_reload", Json::object(), "main").value, false);
}

}  // namespace
