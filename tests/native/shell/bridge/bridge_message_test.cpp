/*
 * Covers both directions of the exchange with the page: parse_bridge_message turns text into key,
 * command and arguments or an error, and encode_reply turns a command's outcome into the text sent
 * back. Small helpers compose messages around given arguments, and error_of reduces a parse to its
 * error message so that tables can compare strings. The last test decides which addresses belong
 * to a given origin.
 */
#include "shell/bridge/bridge_message.h"
#include "shell/core/utf8.h"

#include <gtest/gtest.h>

namespace {

using shell::Json;

TEST(BridgeMessage, ReadsKeyCommandAndArguments) {
  auto message = shell::parse_bridge_message(R"({"key":"k","cmd":"editor_x","args":{"a":1}})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->key, "k");
  EXPECT_EQ(message->cmd, "editor_x");
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(message->args, (Json{{"a", 1}}));

  auto without_args = shell::parse_bridge_message(R"({"key":"k","cmd":"editor_x"})");
  ASSERT_TRUE(without_args);
  // Arguments that were left out read as an empty object, not as null.
  EXPECT_TRUE(without_args->args.is_object() && without_args->args.empty());
}

TEST(BridgeMessage, RefusesMalformedMessages) {
  // Refused are text that is not JSON, a message that is not an object, a key that is absent or
  // not a string, an absent cmd, and args that are present but not an object.
  for (const char* text : {"", "not json", "[]", R"({"cmd":"x"})", R"({"key":1,"cmd":"x"})", R"({"key":"k"})",
                           R"({"key":"k","cmd":"x","args":[1]})", R"({"key":"k","cmd":"x","args":"a"})"}) {
    EXPECT_FALSE(shell::parse_bridge_message(text)) << text;
  }
}

// Both parts are pasted in unescaped. That lets a test send what a JSON library would not write,
// such as repeated keys or invalid bytes, but cmd must itself be valid inside a JSON string.
std::string message_with_args(std::string_view cmd, std::string_view args) {
  return R"({"key":"k","cmd":")" + std::string(cmd) + R"(","args":)" + std::string(args) + "}";
}

// The innermost empty array counts as a level: nested(3) is [[[]]].
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// An accepted message gives "(accepted)", which matches none of the expected errors, so a case
// that wrongly parses shows up as a mismatch.
std::string error_of(const std::string& text) {
  auto message = shell::parse_bridge_message(text);
  return message ? "(accepted)" : message.error().message;
}

TEST(BridgeMessage, ArgumentsNestDeeperThanTheLimitOnlyAsAnError) {
  // Levels are counted from the argument's value. The args object and the message around it do not
  // count, so exactly kMaxArgumentDepth arrays still pass.
  auto deepest = shell::parse_bridge_message(
      message_with_args("plugin:event|emit", R"({"event":"e","payload":)" + nested(shell::kMaxArgumentDepth) + "}"));
  ASSERT_TRUE(deepest) << deepest.error().message;
  EXPECT_TRUE(deepest->args["payload"].is_array());

  const std::string too_deep = "invalid args `payload` for command `plugin:event|emit`: nested deeper than 256 levels";
  // The first depth is the nearest one refused; the second shows that extreme nesting ends in the
  // same error instead of exhausting the stack.
  for (std::size_t depth : {shell::kMaxArgumentDepth + 1, std::size_t{48'000}}) {
    EXPECT_EQ(error_of(message_with_args("plugin:event|emit", R"({"event":"e","payload":)" + nested(depth) + "}")),
              too_deep)
        << depth;
  }
  // Objects count as levels the same way, and so does nesting outside the arguments.
  std::string objects;
  // The <= makes one object more than the limit, matched by kMaxArgumentDepth + 1 closing braces.
  for (std::size_t i = 0; i <= shell::kMaxArgumentDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(shell::kMaxArgumentDepth + 1, '}');
  EXPECT_EQ(error_of(message_with_args("editor_x", R"({"carpeta":)" + objects + "}")),
            "invalid args `carpeta` for command `editor_x`: nested deeper than 256 levels");
  // Here the nesting is outside args, so there is no argument or command to name.
  EXPECT_EQ(error_of(R"({"key":"k","cmd":"x","extra":)" + nested(48'000) + "}"),
            "malformed bridge message: nested deeper than 256 levels");
}

TEST(BridgeMessage, RepeatedKeysAndInvalidTextNameTheArgument) {
  struct Case {
    std::string text;
    std::string error;
  };
  // An error names the top-level argument even when the cause lies deeper: the repeated `kind`
  // inside an array element is reported under `items`. A cause in the envelope, or in the name of
  // an argument itself, gives the general "malformed bridge message" instead.
  const Case cases[] = {
      {message_with_args("editor_ventana_tomar", R"({"ruta":"/a.md","ruta":"/b.md"})"),
       "invalid args `ruta` for command `editor_ventana_tomar`: duplicate field `ruta`"},
      {message_with_args("editor_tessaro_chat", R"({"request":"r","items":[{"kind":"note","kind":"link"}]})"),
       "invalid args `items` for command `editor_tessaro_chat`: duplicate field `kind`"},
      {R"({"key":"k","cmd":"x","key":"k"})", "malformed bridge message: duplicate key"},
      // JSON.stringify writes a lone surrogate as an escape; raw bytes can only come from a direct post.
      {message_with_args("plugin:fs|write_text_file", R"({"path":"/n.md","data":"a\ud800b"})"),
       "invalid args `data` for command `plugin:fs|write_text_file`: a lone surrogate is not valid text"},
      {message_with_args("plugin:fs|read_dir", R"({"path":["ok", {"x":"\udc00"}]})"),
       "invalid args `path` for command `plugin:fs|read_dir`: a lone surrogate is not valid text"},
      {message_with_args("plugin:fs|read_dir", "{\"path\":\"a\xff\"}"),
       "invalid args `path` for command `plugin:fs|read_dir`: ill-formed UTF-8 is not valid text"},
      {R"({"key":"k","cmd":"\ud800"})", "malformed bridge message: a lone surrogate is not valid text"},
      {message_with_args("x", R"({"a":1,"\ud800":2})"), "malformed bridge message: a lone surrogate is not valid text"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;

  // A pair of surrogates is one character, and keys may repeat in different objects.
  auto fine = shell::parse_bridge_message(
      message_with_args("x", R"({"t":"\ud83d\ude00","items":[{"kind":"a"},{"kind":"b"}],"kind":1})"));
  ASSERT_TRUE(fine) << fine.error().message;
  EXPECT_EQ(fine->args["t"], "\xF0\x9F\x98\x80");
}

TEST(BridgeMessage, ErrorsRepeatAtMostTheStartOfHugeNames) {
  // The argument is repeated so that parsing fails with these names in the message. Uncut, the
  // command and two mentions of the argument would come to about 30 million bytes; the argument's
  // name is expected to stop after 200 characters and an ellipsis.
  const std::string huge(10'000'000, 'p');
  std::string error = error_of(message_with_args(huge, R"({")" + huge + R"(":1,")" + huge + R"(":2})"));
  EXPECT_LT(error.size(), 1'000u);
  EXPECT_TRUE(error.starts_with("invalid args `" + std::string(200, 'p') + "…` for command `")) << error.substr(0, 300);
}

TEST(BridgeMessage, RepliesAreEnvelopesButTextsTravelAsTheyAre) {
  using shell::CommandReply;
  using shell::encode_reply;
  EXPECT_EQ(encode_reply(CommandReply::success(nullptr)), R"({"ok":null})");
  EXPECT_EQ(encode_reply(CommandReply::success(Json{{"a", "b"}})), R"({"ok":{"a":"b"}})");
  EXPECT_EQ(encode_reply(CommandReply::error("No se pudo.")), R"({"err":"No se pudo."})");
  // A record in order keeps it; any other object goes out with its keys sorted.
  EXPECT_EQ(encode_reply(CommandReply::in_order(shell::OrderedJson{{"z", 1}, {"a", "ñ"}})),
            R"({"ok":{"z":1,"a":"ñ"}})");
  EXPECT_EQ(encode_reply(CommandReply::success(Json{{"z", 1}, {"a", 2}})), R"({"ok":{"a":2,"z":1}})");
  // A text answer in ASCII is the text after the mark, whatever it looks like, NUL and all.
  const std::string texts[] = {"", "# Nota\n\"comillas\" \\", R"({"ok":1})", "=igual", std::string("a\0b", 3)};
  // The mark is what separates the text {"ok":1} from an envelope holding the number 1.
  for (const std::string& text : texts) {
    EXPECT_EQ(encode_reply(CommandReply::success(text)), shell::kTextReplyMark + text);
  }
  // Any other text goes in an envelope of ASCII alone, which reads back as the same text.
  const std::string wider[] = {"ñ", "# Canción\n\"comillas\" \\ — 😀", std::string("á\0b", 4),
                               std::string(20, 'x') + "é"};
  // The explicit length 4 in the third text counts bytes: two for á, then the NUL and the b.
  // Without it the string would end at the NUL.
  for (const std::string& text : wider) {
    const std::string reply = encode_reply(CommandReply::success(text));
    // Non-ASCII characters of a text answer therefore travel as escapes, unlike the ñ inside the
    // record above, which stays as it is.
    EXPECT_TRUE(shell::is_ascii(reply)) << reply;
    const Json parsed = Json::parse(reply);
    EXPECT_EQ(parsed.at("ok").get<std::string>(), text);
  }
  // A handler's invalid UTF-8 must not make the reply undeliverable: it goes in an envelope,
  // with the bytes replaced.
  EXPECT_EQ(encode_reply(CommandReply::success(std::string("a\xff"))), "{\"ok\":\"a\xEF\xBF\xBD\"}");
}

TEST(BridgeMessage, OriginMustMatchExactly) {
  struct Case {
    const char* address;
    bool own;
  };
  // The origin has to stand at the very start and be followed by a slash or the end of the
  // address. Anything else after it makes a longer host name, as in the rows with ".evil" and "x".
  const Case cases[] = {
      {"tessaro://localhost/", true},          {"tessaro://localhost/index.html?x#y", true},
      {"tessaro://localhost", true},           {"tessaro://localhost.evil/", false},
      {"tessaro://localhostx/", false},        {"http://localhost/", false},
      {"https://tessaro://localhost/", false}, {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::address_has_origin(c.address, "tessaro://localhost"), c.own) << c.address;
  }
}

}  // namespace
