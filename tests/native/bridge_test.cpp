/*
 * Checks the messages exchanged between the page and the native shell, and the scripts handed to
 * the page. A generated key is written into the bridge script, incoming messages carry a key
 * field, and InvokeKey::matches compares the two texts; the parser itself extracts the key without
 * judging it. Replies and emitted events travel the other way as JSON, where hostile text must
 * stay inside its literal.
 */
#include <gtest/gtest.h>

#include "shell/bridge/bridge_message.h"
#include "shell/bridge/invoke_key.h"
#include "shell/bridge/page_scripts.h"

namespace {

using shell::Json;

TEST(BridgeMessage, ReadsKeyCommandAndArguments) {
  auto message = shell::parse_bridge_message(R"({"key":"k","cmd":"editor_x","args":{"a":1}})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->key, "k");
  EXPECT_EQ(message->cmd, "editor_x");
  EXPECT_EQ(message->args, (Json{{"a", 1}}));

  // Missing arguments become an empty object, so a handler need not deal with null.
  auto without_args = shell::parse_bridge_message(R"({"key":"k","cmd":"editor_x"})");
  ASSERT_TRUE(without_args);
  EXPECT_TRUE(without_args->args.is_object() && without_args->args.empty());
}

// The key and command must be strings, and arguments, when present, must be an object; arrays and
// plain strings are refused.
TEST(BridgeMessage, RefusesMalformedMessages) {
  for (const char* text : {"", "not json", "[]", R"({"cmd":"x"})", R"({"key":1,"cmd":"x"})",
                           R"({"key":"k"})", R"({"key":"k","cmd":"x","args":[1]})",
                           R"({"key":"k","cmd":"x","args":"a"})"}) {
    EXPECT_FALSE(shell::parse_bridge_message(text)) << text;
  }
}

TEST(BridgeMessage, RepliesAreEnvelopes) {
  EXPECT_EQ(shell::encode_reply(shell::CommandReply::success(nullptr)), R"({"ok":null})");
  EXPECT_EQ(shell::encode_reply(shell::CommandReply::error("No se pudo.")), R"({"err":"No se pudo."})");
  // A handler's invalid UTF-8 must not make the reply undeliverable.
  EXPECT_NO_THROW(shell::encode_reply(shell::CommandReply::success(std::string("a\xff"))));
}

// A prefix match is not enough: after the origin the address must end or go on with "/", which
// rules out "localhost.evil" and "localhostx".
TEST(BridgeMessage, OriginMustMatchExactly) {
  struct Case { const char* address; bool own; };
  const Case cases[] = {
      {"tessaro://localhost/", true},
      {"tessaro://localhost/index.html?x#y", true},
      {"tessaro://localhost", true},
      {"tessaro://localhost.evil/", false},
      {"tessaro://localhostx/", false},
      {"http://localhost/", false},
      {"https://tessaro://localhost/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::address_has_origin(c.address, "tessaro://localhost"), c.own) << c.address;
  }
}

TEST(InvokeKey, FreshPerRunAndComparedWhole) {
  auto first = shell::InvokeKey::generate();
  auto second = shell::InvokeKey::generate();
  const std::string& text = first.reveal_for_page_script();
  EXPECT_EQ(text.size(), 32u);
  EXPECT_NE(text, second.reveal_for_page_script());
  EXPECT_TRUE(first.matches(text));
  // 31 of the 32 characters, then 33: neither a prefix nor an extension may match.
  EXPECT_FALSE(first.matches(text.substr(0, 31)));
  EXPECT_FALSE(first.matches(text + "0"));
  EXPECT_FALSE(first.matches(second.reveal_for_page_script()));
  EXPECT_FALSE(first.matches(""));
}

TEST(PageScripts, TextsCannotBreakOutOfTheirLiterals) {
  // Would close the string and the call, run its own code and reopen a string. U+2028 counts as a
  // line terminator in JavaScript.
  const std::string hostile = "x\");alert(1);(\"\u2028'\\";
  std::string emitted = shell::emit_script(hostile, Json{{"t", hostile}});
  // The arguments of the call, read back as JSON, are exactly what was sent: nothing of the
  // text escaped its literal.
  auto open = emitted.find("__emit(");
  auto close = emitted.rfind(");})();");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  // The 7 skips "__emit(", and the brackets turn the argument list into a JSON array.
  Json arguments = Json::parse("[" + emitted.substr(open + 7, close - open - 7) + "]");
  EXPECT_EQ(arguments, (Json{hostile, {{"t", hostile}}}));
  EXPECT_EQ(emitted.find("\xe2\x80\xa8"), std::string::npos);  // U+2028 travels escaped

  auto key = shell::InvokeKey::generate();
  std::string bridge = shell::bridge_script(key, hostile);
  EXPECT_NE(bridge.find("label: \"x\\\");alert(1);"), std::string::npos);
  EXPECT_NE(bridge.find("var key = \"" + key.reveal_for_page_script() + "\";"), std::string::npos);
}

}  // namespace
