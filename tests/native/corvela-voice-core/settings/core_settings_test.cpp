/*
 * Tests the voice settings: the defaults, which depend on installed memory, and the reading of
 * stored JSON over them. parse_core_settings reports whether a text is acceptable, while
 * read_core_settings takes a path and falls back to the defaults it was given. The tests therefore
 * build defaults for a fixed memory size first and pass them in, so results do not depend on the
 * machine. The one exception is the check that the machine's own memory can be read.
 */
#include "settings/core_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/model_catalog.h"
#include "support/voice_test_support.h"

namespace {

using namespace corvela_voice_core;

constexpr std::uint64_t GiB = 1ull << 30;

TEST(VoiceDefaults, InstalledMemoryPicksTheDefaultModel) {
  struct Case {
    std::optional<std::uint64_t> bytes;
    const char* model;
  };
  // The size is rounded to whole GiB before the choice: 15.5 GiB counts as 16 and gets the large
  // model, one byte less counts as 15 and gets the small one. With no usable size the large model
  // is chosen.
  const Case cases[] = {
      {32 * GiB, "large-v3-turbo-q5_0"},
      {8 * GiB, "small-q8_0"},
      {static_cast<std::uint64_t>(15.6 * GiB), "large-v3-turbo-q5_0"},  // rounds to 16
      {static_cast<std::uint64_t>(15.4 * GiB), "small-q8_0"},           // rounds to 15
      {15 * GiB + GiB / 2, "large-v3-turbo-q5_0"},                       // a half rounds up
      {15 * GiB + GiB / 2 - 1, "small-q8_0"},
      {0, "large-v3-turbo-q5_0"},             // a total of 0 is no answer
      {std::nullopt, "large-v3-turbo-q5_0"},  // nor is a failed query
  };
  for (const auto& c : cases) EXPECT_EQ(default_model_for_memory(c.bytes), c.model) << (c.bytes ? *c.bytes : 0);

  const CoreSettings defaults = default_core_settings_for(8 * GiB);
  EXPECT_EQ(defaults.language, "es");
  EXPECT_EQ(defaults.insert_mode, InsertMode::Paste);
  EXPECT_TRUE(defaults.history_enabled);
  EXPECT_EQ(defaults.stt_mode, SttMode::Local);
  EXPECT_EQ(defaults.cloud_stt_provider, "openai");
  EXPECT_FALSE(defaults.enhance_enabled);
  EXPECT_EQ(defaults.enhance_provider, "openai");
  EXPECT_FALSE(defaults.launch_at_login);
  EXPECT_FALSE(defaults.mic_device);
  EXPECT_EQ(defaults.hotkey, "Control+Shift+Space");
  // Asks the real machine, so this fails where the query gives no answer or 0.
  EXPECT_TRUE(installed_memory_bytes().value_or(0) > 0);
}

TEST(VoiceSettingsFile, ReadingIsStrict) {
  const CoreSettings defaults = default_core_settings_for(8 * GiB);
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  };
  // Strictness covers the keys the settings know: a repeated language is refused, while a repeated
  // unknown key passes, even nested. An array fills the fields by position and may stop early, but
  // a twelfth entry is refused. Null is accepted for the microphone, but not for the model or the
  // hotkey.
  const std::vector<Case> cases = {
      {"empty object", "{}", true},
      {"blanks around", " \t\r\n{}\n", true},
      {"unknown keys, any value", R"({"theme":{"a":1,"a":2},"x":[1,2],"x":null})", true},
      {"mic null", R"({"mic_device":null})", true},
      {"array, partial", R"(["small-q8_0","en"])", true},
      {"array, all eleven", R"(["a","b","Type",false,"cloud","c",true,"d",true,"Mic","F1"])", true},
      {"byte-order mark", "\xEF\xBB\xBF{}", false},
      {"two values", "{} {}", false},
      {"form feed around", "\f{}", false},
      {"a repeated key", R"({"language":"es","language":"en"})", false},
      {"insert mode in lower case", R"({"insert_mode":"paste"})", false},
      {"stt mode unknown", R"({"stt_mode":"Local"})", false},
      {"history as text", R"({"history_enabled":"yes"})", false},
      {"model id null", R"({"model_id":null})", false},
      {"language a number", R"({"language":5})", false},
      {"hotkey null", R"({"hotkey":null})", false},
      {"mic a number", R"({"mic_device":3})", false},
      {"array of twelve", R"(["a","b","Paste",true,"local","c",false,"d",false,null,"h","extra"])", false},
      {"array, wrong kind in place", R"(["a",true])", false},
      {"neither object nor array", R"("small-q8_0")", false},
      {"not JSON", "model_id=small", false},
      {"comment", "{} // nada", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_core_settings(c.text, defaults).has_value(), c.valid) << c.what;
}

TEST(VoiceSettingsFile, ValuesLandInTheirFieldsAndMissingOnesKeepTheDefaults) {
  // With 32 GiB the default model is the large one, so the small one expected below can have come
  // from the text alone.
  const CoreSettings defaults = default_core_settings_for(32 * GiB);
  auto object = parse_core_settings(R"({"model_id":"small-q8_0","mic_device":"  USB Mic ","insert_mode":"Type","z":1})",
                                    defaults);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->model_id, "small-q8_0");
  EXPECT_EQ(object->mic_device, "  USB Mic ");  // as stored
  EXPECT_EQ(object->insert_mode, InsertMode::Type);
  EXPECT_EQ(object->language, "es");
  EXPECT_EQ(object->hotkey, "Control+Shift+Space");

  auto array = parse_core_settings(R"(["a","b","Type",false,"cloud","c",true,"d",true,"Mic","F1"])", defaults);
  ASSERT_TRUE(array);
  // Each value differs from the default checked in the first test, so an entry that was skipped or
  // put in the wrong place would break the equality.
  const CoreSettings expected{"a", "b", InsertMode::Type, false, SttMode::Cloud, "c", true, "d", true, "Mic", "F1"};
  EXPECT_EQ(*array, expected);
}

TEST(VoiceSettingsFile, AMissingUnreadableOrBrokenFileGivesTheDefaults) {
  shell::testing::TempFolder folder;
  const CoreSettings defaults = default_core_settings_for(8 * GiB);
  // A lone F3 byte is not valid UTF-8. The literal is split after it because the f of the next
  // part is a hex digit and would be read as part of the escape.
  shell::testing::put_file(folder / "latin1.json",
                           "{\"mic_device\":\"Micr\xF3"
                           "fono\"}");
  // Cut inside a string: the readable start of the model name must not reach the result.
  shell::testing::put_file(folder / "half.json", R"({"model_id":"large-v3-tu)");
  shell::testing::put_file(folder / "good.json", R"({"model_id":"large-v3-turbo-q8_0"})");
  EXPECT_EQ(read_core_settings(folder / "none.json", defaults), defaults);
  EXPECT_EQ(read_core_settings(folder / "latin1.json", defaults), defaults);
  EXPECT_EQ(read_core_settings(folder / "half.json", defaults), defaults);
  EXPECT_EQ(read_core_settings(folder.path(), defaults), defaults);  // a folder
  // The default for 8 GiB is another model, so this shows that a good file is really read and the
  // cases above do not pass merely because defaults always come back.
  EXPECT_EQ(read_core_settings(folder / "good.json", defaults).model_id, "large-v3-turbo-q8_0");
}

}  // namespace
