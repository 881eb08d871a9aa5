// A fake application with the AI subsystem's state, and sending a command through the table.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/core/json.h"
#include "src/ai/login.h"
#include "src/app/command_table.h"
#include "src/notes_chat/state.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace testing_support {

/// The reply of one command, waiting for a task's answer. The stand-ins run with the test
/// program's environment: commands read the program's own.
inline shell::CommandReply send(FakeApp& app, const std::string& name, shell::Json args) {
  ReplyCapture capture;
  EXPECT_TRUE(tessaro::dispatch_command({name, std::move(args), "main", &app, capture.replier()})) << name;
  auto reply = capture.wait();
  EXPECT_TRUE(reply) << name << " gave no reply";
  return reply.value_or(shell::CommandReply::error("no reply"));
}

inline void expect_error(const shell::CommandReply& reply, const std::string& text) {
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, shell::Json(text));
}

/// The application with the sign-in slot and the chat state managed, as at start.
struct AiApp {
  AiApp() {
    EXPECT_TRUE(app.state().manage(login));
    EXPECT_TRUE(app.state().manage(chat));
  }
  FakeApp app;
  std::shared_ptr<tessaro::LoginSlot> login = std::make_shared<tessaro::LoginSlot>();
  std::shared_ptr<tessaro::ChatState> chat = std::make_shared<tessaro::ChatState>();
};

}  // namespace testing_support
