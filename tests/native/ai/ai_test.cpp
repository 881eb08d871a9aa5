/*
 * Sends the AI commands through an app and compares the replies the page would get, down to the
 * encoded JSON. Status is tested against a shell script that poses as the real tool, found through
 * a temporary PATH and HOME; the sign-in commands are tested while no sign-in is running. A last
 * pair of calls uses an app that has no sign-in slot.
 */
#include "src/ai/ai.h"

#include <gtest/gtest.h>

#include <future>

#include "shell/bridge/bridge_message.h"
#include "support/ai_app.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::Json;
using testing_support::AiApp;
using testing_support::expect_error;
using testing_support::FakeApp;
using testing_support::send;

TEST(AiCommands, StatusRunsAsATaskWithTheProgramsPath) {
  ai_testing::StandInTools tools;
  // The script answers by its first argument: --version prints the version line and anything else
  // prints the signed-in line. These two outputs become "version" and "authenticated" in the reply
  // below.
  tools.write("codex", R"(case "$1" in --version) echo 'codex-cli 0.9';; *) echo 'Logged in using ChatGPT';; esac)");
  ai_testing::ScopedEnvironment environment({{"PATH", tools.bin() + ":/usr/bin:/bin"}, {"HOME", tools.home()}});
  AiApp ai;
  auto reply = send(ai.app, "editor_ai_status", Json{{"provider", "codex"}});
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  // The page gets the keys in the order of the record.
  EXPECT_EQ(shell::encode_reply(reply), R"({"ok":{"provider":"codex","installed":true,"authenticated":true,)"
                                        R"("version":"codex-cli 0.9","message":"Conectado en esta computadora"}})");
  // Provider names are matched with their case: "codex" is known, "Codex" is not.
  expect_error(send(ai.app, "editor_ai_status", Json{{"provider", "Codex"}}), "Ese proveedor no está disponible");
  expect_error(send(ai.app, "editor_ai_status", Json::object()),
               "invalid args `provider` for command `editor_ai_status`: command editor_ai_status missing required key "
               "provider");
}

TEST(AiCommands, SignInCommandsAnswerOnTheMainThread) {
  AiApp ai;
  auto idle = send(ai.app, "editor_ai_login_state", Json::object());
  ASSERT_TRUE(idle.ok);
  EXPECT_EQ(shell::encode_reply(idle),
            R"({"ok":{"active":false,"provider":"","needsCode":false,"loginUrl":"","codeRejected":false}})");
  expect_error(send(ai.app, "editor_ai_login_code", Json{{"code", "abc"}}), "No hay una conexión esperando un código");
  // No sign-in is waiting here either, yet the type error is what comes back, so arguments are
  // checked before the sign-in state.
  expect_error(send(ai.app, "editor_ai_login_code", Json{{"code", 5}}),
               "invalid args `code` for command `editor_ai_login_code`: invalid type: integer `5`, expected a string");
  expect_error(send(ai.app, "editor_ai_open_login_url", Json{{"url", "http://x.example"}}),
               "La dirección de acceso no es válida");
  expect_error(send(ai.app, "editor_ai_login_start", Json{{"provider", "otro"}}), "Ese proveedor no está disponible");

  // Without the sign-in slot every command answers as if its lock were unusable.
  FakeApp bare;
  expect_error(send(bare, "editor_ai_login_state", Json::object()), "No se pudo revisar la conexión");
  // "codex" is a valid provider, so this failure comes from the absent slot and not from the name.
  expect_error(send(bare, "editor_ai_login_start", Json{{"provider", "codex"}}), "No se pudo iniciar la conexión");
}

}  // namespace
