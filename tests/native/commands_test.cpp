/*
 * Sends commands by name through the dispatch table and checks the argument readers and the accent
 * parser that work beneath it. `send` wraps a `ReplyCapture` into a request, dispatches it and
 * waits for an answer only when the name was recognised. The accent tests climb from the bare
 * parser to the command function and then to the whole reply, so a failure shows which layer
 * broke.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "src/acento_nativo.h"
#include "src/argumentos.h"
#include "src/comandos.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;
using testing_support::FakeApp;
using testing_support::ReplyCapture;

// `reply` is empty exactly when `handled` is false, so tests assert on it before reading through
// it.
struct Sent {
  bool handled;
  std::optional<shell::CommandReply> reply;
};

Sent send(FakeApp& app, const std::string& name, Json args) {
  ReplyCapture capture;
  bool handled = tessaro::dispatch_command({name, std::move(args), "main", &app, capture.replier()});
  // Returns before `wait`, since no command ran whose answer could be read.
  if (!handled) return {false, std::nullopt};
  return {true, capture.wait()};
}

TEST(CommandTable, RecognisesOnlyWholeExactNames) {
  FakeApp app;
  struct Case { const char* name; bool handled; };
  const Case cases[] = {
      {"editor_native_accent", true},
      {"Editor_native_accent", false},   // letter case
      {"editor_native_accent ", false},  // trailing blank
      {" editor_native_accent", false},
      {"editor_native", false},          // prefix
      {"editor_native_accent_x", false},
      {"", false},
  };
  // Every row carries the same valid argument, so the outcome depends on the name alone.
  for (const auto& c : cases) {
    EXPECT_EQ(send(app, c.name, Json{{"accent", "#fff"}}).handled, c.handled) << '"' << c.name << '"';
  }
}

TEST(CommandTable, UnknownNameIsRefusedAndItsCallStillSettles) {
  FakeApp app;
  ReplyCapture capture;
  {
    // The request is a temporary that ends with this statement, so the count is read only after it
    // is gone. Expecting exactly 1 also rules out a call that settles twice.
    EXPECT_FALSE(tessaro::dispatch_command({"editor_nada", Json::object(), "main", &app, capture.replier()}));
  }
  // The handler drops the request; a replier nobody answered still settles the page's call.
  EXPECT_EQ(capture.count(), 1);
}

TEST(CommandTable, NamesAreUniqueAndPrefixed) {
  auto names = tessaro::command_names();
  // An empty table would pass both checks below without testing anything.
  ASSERT_FALSE(names.empty());
  std::vector<std::string_view> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  // `adjacent_find` compares neighbours only; sorting first brings equal names together, so
  // reaching the end means there is no duplicate.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (auto name : names) EXPECT_TRUE(name.starts_with("editor_")) << name;
}

TEST(Arguments, MissingKeyNamesKeyCommandAndReason) {
  auto text = tessaro::read_text(Json::object(), "editor_notes_folder_allow", "path");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(),
            "invalid args `path` for command `editor_notes_folder_allow`: command editor_notes_folder_allow "
            "missing required key path");
}

TEST(Arguments, WrongTypesAreRefusedWithTheReadersReason) {
  struct Case { Json value; const char* reason; };
  const Case cases[] = {
      {5, "invalid type: integer `5`, expected a string"},
      {nullptr, "invalid type: null, expected a string"},
      {true, "invalid type: boolean `true`, expected a string"},
      {1.5, "invalid type: floating point `1.5`, expected a string"},
      {Json::array(), "invalid type: sequence, expected a string"},
      {Json::object(), "invalid type: map, expected a string"},
  };
  for (const auto& c : cases) {
    auto text = tessaro::read_text(Json{{"ruta", c.value}}, "editor_ventana_tomar", "ruta");
    ASSERT_FALSE(text) << c.value.dump();
    // The prefix with key and command is the same for every type, so the table holds only the part
    // that varies.
    EXPECT_EQ(text.error(), std::string("invalid args `ruta` for command `editor_ventana_tomar`: ") + c.reason);
  }
}

TEST(Arguments, OptionalTextTakesAbsentAndNullAsNone) {
  for (const Json& args : {Json::object(), Json{{"deviceName", nullptr}}}) {
    auto name = tessaro::read_optional_text(args, "editor_voice_start", "deviceName");
    // Absence is a success holding an empty optional, not an error, hence the two separate checks.
    ASSERT_TRUE(name) << args.dump();
    EXPECT_FALSE(name->has_value());
  }
  auto given = tessaro::read_optional_text(Json{{"deviceName", "USB"}}, "editor_voice_start", "deviceName");
  ASSERT_TRUE(given && given->has_value());
  EXPECT_EQ(**given, "USB");
  EXPECT_FALSE(tessaro::read_optional_text(Json{{"deviceName", 3}}, "editor_voice_start", "deviceName"));
}

TEST(Arguments, TextListKeepsOrderAndRefusesNonStringElements) {
  auto list = tessaro::read_text_list(Json{{"rutas", {"/b", "/a"}}}, "editor_ventana_abiertas", "rutas");
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (std::vector<std::string>{"/b", "/a"}));
  // One bad element refuses the whole list; the valid "/b" before it is not handed back. The
  // message names the key, not the position of the element.
  auto bad = tessaro::read_text_list(Json{{"rutas", {"/b", 1}}}, "editor_ventana_abiertas", "rutas");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid args `rutas` for command `editor_ventana_abiertas`: invalid type: integer `1`, "
                         "expected a string");
  auto object = tessaro::read_text_list(Json{{"rutas", Json::object()}}, "editor_ventana_abiertas", "rutas");
  ASSERT_FALSE(object);
  EXPECT_NE(object.error().find("expected a sequence"), std::string::npos);
}

TEST(NativeAccent, AcceptsThreeAndSixHexDigits) {
  struct Case { const char* text; bool accepted; };
  const Case cases[] = {
      {"#10a37f", true}, {"#10A37F", true}, {"#fff", true}, {"#abc", true},
      {"", false}, {"#", false}, {"abc", false}, {"10a37f", false},
      {"#12345", false}, {"#12345678", false}, {"#ggg", false}, {"#12g", false},
      {"#ab\xc3\xa9", false},  // a letter that is not ASCII
      {"#fff ", false}, {" #fff", false},
  };
  // Parser and command run on the same rows so that they cannot drift apart. Whatever the fault,
  // be it length, digit, blank or missing '#', the command answers with one and the same sentence.
  for (const auto& c : cases) {
    EXPECT_EQ(tessaro::parse_accent(c.text).has_value(), c.accepted) << '"' << c.text << '"';
    auto answer = tessaro::editor_native_accent(c.text);
    EXPECT_EQ(answer.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(answer.error(), "El acento no es un color.");
    }
  }
}

TEST(NativeAccent, ComponentsDoubleShortDigits) {
  auto white = tessaro::parse_accent("#fff");
  ASSERT_TRUE(white);
  EXPECT_DOUBLE_EQ(white->red, 1.0);
  auto short_form = tessaro::parse_accent("#1a9");
  ASSERT_TRUE(short_form);
  // A short digit is written twice, so "#1a9" stands for "#11aa99": red is 0x11, which is 17 / 255
  // or about 0.067, and not 0x10 / 255.
  EXPECT_DOUBLE_EQ(short_form->red, 0x11 / 255.0);
  EXPECT_DOUBLE_EQ(short_form->green, 0xaa / 255.0);
  EXPECT_DOUBLE_EQ(short_form->blue, 0x99 / 255.0);
  auto long_form = tessaro::parse_accent("#10a37f");
  ASSERT_TRUE(long_form);
  EXPECT_DOUBLE_EQ(long_form->green, 0xa3 / 255.0);
}

TEST(NativeAccent, CommandRepliesThroughTheTable) {
  FakeApp app;
  // The unknown key "extra" is ignored rather than refused, and a success carries null as its
  // value.
  auto ok = send(app, "editor_native_accent", Json{{"accent", "#abc"}, {"extra", 1}});
  ASSERT_TRUE(ok.reply);
  EXPECT_TRUE(ok.reply->ok);
  EXPECT_TRUE(ok.reply->value.is_null());

  auto bad = send(app, "editor_native_accent", Json{{"accent", "abc"}});
  ASSERT_TRUE(bad.reply);
  EXPECT_FALSE(bad.reply->ok);
  // On failure `value` is the error text itself as a JSON string, not an object around it.
  EXPECT_EQ(bad.reply->value, "El acento no es un color.");

  // The missing key is caught by the argument reader before the parser sees a text, so the reply
  // is the reader's sentence and not the one about colours.
  auto missing = send(app, "editor_native_accent", Json::object());
  ASSERT_TRUE(missing.reply);
  EXPECT_FALSE(missing.reply->ok);
  EXPECT_EQ(missing.reply->value, "invalid args `accent` for command `editor_native_accent`: command "
                                  "editor_native_accent missing required key accent");
}

}  // namespace
