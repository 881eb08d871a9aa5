/*
 * Sends chat commands by name to an app built for each test and compares the replies with exact
 * texts. The cases cover the order in which arguments are read, the length limits on a request id,
 * readiness and cancelling. Where a provider check may run, a script named codex is written first
 * and its folder replaces PATH, so the answer depends on that script and not on an installed tool.
 */
#include "src/notes_chat/tessaro_chat.h"

#include <gtest/gtest.h>

#include <future>

#include "src/notes_chat/run.h"
#include "support/ai_app.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::Json;
using testing_support::AiApp;
using testing_support::expect_error;
using testing_support::send;

TEST(ChatCommands, ArgumentsAreReadInOrderAndTheFirstBadOneAnswers) {
  AiApp ai;
  auto missing_all = send(ai.app, "editor_tessaro_chat", Json::object());
  expect_error(missing_all,
               "invalid args `request` for command `editor_tessaro_chat`: command editor_tessaro_chat "
               "missing required key request");
  // `items` and `history` are both wrong, yet only `items` is named, because the first bad
  // argument ends the reading. Repairing one at a time moves the error to `history` and then to
  // `model`, which pins the order.
  Json args{{"request", "pregunta-1"},
            {"provider", "codex"},
            {"items", Json::array({Json{{"content", "x"}}})},
            {"history", 3}};
  expect_error(send(ai.app, "editor_tessaro_chat", args),
               "invalid args `items` for command `editor_tessaro_chat`: missing field `kind`");
  args["items"] = Json::array();
  expect_error(send(ai.app, "editor_tessaro_chat", args),
               "invalid args `history` for command `editor_tessaro_chat`: invalid type: integer `3`, expected a "
               "sequence");
  args["history"] = Json::array();
  args["question"] = "¿?";
  args["model"] = 7;
  expect_error(send(ai.app, "editor_tessaro_chat", args),
               "invalid args `model` for command `editor_tessaro_chat`: invalid type: integer `7`, expected a string");
}

TEST(ChatCommands, RequestIdsOutside1To80BytesFailBeforeAnyCheck) {
  ai_testing::StandInTools tools;
  tools.write("codex", "echo 'Logged in using ChatGPT'");
  ai_testing::ScopedEnvironment environment(
      {{"PATH", tools.bin()}, {"HOME", tools.home()}, {"XDG_RUNTIME_DIR", tools / ""}});
  AiApp ai;
  Json args{{"provider", "codex"},
            {"items", Json::array()},
            {"history", Json::array()},
            {"question", "¿?"},
            {"model", nullptr}};
  // 0 and 81 bytes lie just outside the range on either side.
  for (const std::string& id : {std::string(), std::string(81, 'x')}) {
    args["request"] = id;
    expect_error(send(ai.app, "editor_tessaro_chat", args), tessaro::CHAT_FAILED_TEXT);
  }
  // An empty run list shows that the id was refused before codex was asked anything.
  EXPECT_TRUE(tools.runs().empty());
  // Missing model is no model; an id of 80 bytes goes on to the checks.
  args.erase("model");
  args["request"] = std::string(80, 'x');
  // No claude script exists in PATH, so getting the connect message proves that the 80-byte id was
  // accepted.
  args["provider"] = "claude";
  expect_error(send(ai.app, "editor_tessaro_chat", args),
               "conectar|Para chatear con tus notas, conectá Claude en esta computadora.");
}

TEST(ChatCommands, ReadinessAndCancel) {
  ai_testing::StandInTools tools;
  tools.write("codex", "echo 'Logged in using ChatGPT'");
  ai_testing::ScopedEnvironment environment(
      {{"PATH", tools.bin()}, {"HOME", tools.home()}, {"XDG_RUNTIME_DIR", tools / ""}});
  AiApp ai;
  auto ready = send(ai.app, "editor_tessaro_chat_ready", Json{{"provider", "codex"}});
  EXPECT_TRUE(ready.ok);
  EXPECT_EQ(ready.value, Json(nullptr));
  // Provider names match by exact case: this gets the general failure text, not the connect
  // message for `claude`.
  expect_error(send(ai.app, "editor_tessaro_chat_ready", Json{{"provider", "CLAUDE"}}), tessaro::CHAT_FAILED_TEXT);

  for (const std::string& id : {std::string("pregunta-9"), std::string(81, 'x'), std::string()}) {
    auto cancelled = send(ai.app, "editor_tessaro_chat_cancel", Json{{"request", id}});
    EXPECT_TRUE(cancelled.ok);
    EXPECT_EQ(cancelled.value, Json(nullptr));
  }
  EXPECT_TRUE(tessaro::is_request_cancelled(ai.chat->cancelled, "pregunta-9"));
  // The 81-byte and the empty id were answered as ok but not stored, so only `pregunta-9` remains.
  ai.chat->cancelled.with([](auto& ids) { EXPECT_EQ(ids.size(), 1u); });
}

}  // namespace
