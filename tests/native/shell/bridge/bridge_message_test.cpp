#include "shell/bridge/bridge_message.h"

#include <gtest/gtest.h>

namespace {

using shell::Json;

TEST(BridgeMessage, ReadsKeyCommandAndArguments) {
  auto message = shell::parse_bridge_message(R"({"key":"k","cmd":"editor_x","args":{"a":1}})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->key, "k");
  EXPECT_EQ(message->cmd, "editor_x");
  EXPECT_EQ(message->args, (Json{{"a", 1}}));

  auto without_args = shell::parse_bridge_message(R"({"key":"k","cmd":"editor_x"})");
  ASSERT_TRUE(without_args);
  EXPECT_TRUE(without_args->args.is_object() && without_args->args.empty());
}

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

}  // namespace
