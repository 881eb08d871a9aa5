// Sends one command through the program's command table to a fake app and waits for its reply,
// telling a name the table does not know apart from a reply.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "shell/core/json.h"
#include "src/app/command_table.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace testing_support {

/// Whether the table knew the command, and its reply if it did.
struct Sent {
  bool handled;
  std::optional<shell::CommandReply> reply;
};

inline Sent dispatch(FakeApp& app, const std::string& name, shell::Json args) {
  ReplyCapture capture;
  bool handled = tessaro::dispatch_command({name, std::move(args), "main", &app, capture.replier()});
  if (!handled) return {false, std::nullopt};
  return {true, capture.wait()};
}

}  // namespace testing_support
