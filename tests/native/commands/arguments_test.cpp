/*
 * Checks the readers that take one named argument out of a command's JSON object and answer either
 * its value or a finished error sentence. The tests call the readers directly, without dispatching
 * a command, so the command name passed in shows up here only inside the error text. Most refusals
 * are compared word for word, so a change of wording in the readers has to be made here too.
 */
#include "src/commands/arguments.h"

#include <gtest/gtest.h>

namespace {

using shell::Json;

TEST(Arguments, MissingKeyNamesKeyCommandAndReason) {
  auto text = tessaro::read_text(Json::object(), "editor_notes_folder_allow", "path");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(),
            "invalid args `path` for command `editor_notes_folder_allow`: command editor_notes_folder_allow "
            "missing required key path");
}

TEST(Arguments, WrongTypesAreRefusedWithTheReadersReason) {
  struct Case {
    Json value;
    const char* reason;
  };
  // Null is refused like any other wrong type, because a required text has no way to say "none";
  // only the optional reader accepts it.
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
    EXPECT_EQ(text.error(), std::string("invalid args `ruta` for command `editor_ventana_tomar`: ") + c.reason);
  }
}

TEST(Arguments, OptionalTextTakesAbsentAndNullAsNone) {
  for (const Json& args : {Json::object(), Json{{"deviceName", nullptr}}}) {
    auto name = tessaro::read_optional_text(args, "editor_voice_start", "deviceName");
    ASSERT_TRUE(name) << args.dump();
    EXPECT_FALSE(name->has_value());
  }
  auto given = tessaro::read_optional_text(Json{{"deviceName", "USB"}}, "editor_voice_start", "deviceName");
  // `given` is a result around an optional, so both layers are checked before `**given` unwraps
  // them.
  ASSERT_TRUE(given && given->has_value());
  EXPECT_EQ(**given, "USB");
  // Being optional covers absence only: a value that is present with the wrong type is still an
  // error.
  EXPECT_FALSE(tessaro::read_optional_text(Json{{"deviceName", 3}}, "editor_voice_start", "deviceName"));
}

TEST(Arguments, TextListKeepsOrderAndRefusesNonStringElements) {
  auto list = tessaro::read_text_list(Json{{"rutas", {"/b", "/a"}}}, "editor_ventana_abiertas", "rutas");
  ASSERT_TRUE(list);
  // The input is deliberately out of alphabetical order, so a reader that sorted the list would
  // fail here.
  EXPECT_EQ(*list, (std::vector<std::string>{"/b", "/a"}));
  auto bad = tessaro::read_text_list(Json{{"rutas", {"/b", 1}}}, "editor_ventana_abiertas", "rutas");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(),
            "invalid args `rutas` for command `editor_ventana_abiertas`: invalid type: integer `1`, "
            "expected a string");
  auto object = tessaro::read_text_list(Json{{"rutas", Json::object()}}, "editor_ventana_abiertas", "rutas");
  ASSERT_FALSE(object);
  EXPECT_NE(object.error().find("expected a sequence"), std::string::npos);
}

}  // namespace
