/*
 * Checks how the settings and the files on disk decide which local voice model is used. It goes
 * from the parts to the whole: the default model for the installed memory, the strict parser and
 * the file reader that falls back to the defaults, the catalogue's exact ids, and then the lookup
 * that joins them over a prepared data folder. A model id in valid settings outranks the memory
 * rule, which counts when the file is missing, invalid or silent about the model.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/core_settings.h"
#include "settings/model_catalog.h"
#include "src/voice_model.h"
#include "voice_test_support.h"

namespace {

using namespace corvela_voice_core;
using tessaro::locate_voice_model_in;
using voice_testing::VoiceDataHome;

constexpr std::uint64_t GiB = 1ull << 30;

TEST(VoiceDefaults, InstalledMemoryPicksTheDefaultModel) {
  struct Case {
    std::optional<std::uint64_t> bytes;
    const char* model;
  };
  // Bytes are rounded to whole GiB before the choice, and the change lies between 15 and 16: 15.5
  // GiB counts as 16 and gets the large model, one byte less counts as 15 and gets the small one.
  // An unknown total is treated like a large one.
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
  // This asks the machine that runs the test; value_or(0) makes a failed query fail the check.
  EXPECT_TRUE(installed_memory_bytes().value_or(0) > 0);
}

TEST(VoiceSettingsFile, ReadingIsStrict) {
  const CoreSettings defaults = default_core_settings_for(8 * GiB);
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  };
  // One bad value rejects the whole text, not just its field. A known key may not repeat, while
  // unknown ones may, also inside a nested object. An array fills the fields by position: it may
  // stop early, as the one with two values does, but a twelfth value has no field, and true in
  // second place is no language. Blanks are those of JSON, so a form feed is refused.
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
  // The eleven values all differ from the defaults, so a position that was skipped or read into
  // the wrong field would show in the comparison.
  const CoreSettings expected{"a", "b", InsertMode::Type, false, SttMode::Cloud, "c", true, "d", true, "Mic", "F1"};
  EXPECT_EQ(*array, expected);
}

TEST(VoiceSettingsFile, AMissingUnreadableOrBrokenFileGivesTheDefaults) {
  shell::testing::TempFolder folder;
  const CoreSettings defaults = default_core_settings_for(8 * GiB);
  // The literal is split because a hex escape takes as many hex digits as follow, and the f of
  // "fono" would be read as part of it. The byte F3 followed by an f is not valid UTF-8.
  shell::testing::put_file(folder / "latin1.json", "{\"mic_device\":\"Micr\xF3" "fono\"}");
  // Cut off inside a string, as a half-written file would be. The id that can be made out must not
  // be used.
  shell::testing::put_file(folder / "half.json", R"({"model_id":"large-v3-tu)");
  shell::testing::put_file(folder / "good.json", R"({"model_id":"large-v3-turbo-q8_0"})");
  EXPECT_EQ(read_core_settings(folder / "none.json", defaults), defaults);
  EXPECT_EQ(read_core_settings(folder / "latin1.json", defaults), defaults);
  EXPECT_EQ(read_core_settings(folder / "half.json", defaults), defaults);
  EXPECT_EQ(read_core_settings(folder.path(), defaults), defaults);  // a folder
  // The id differs from the 8 GiB default, which proves that files in this folder are read and
  // that the equalities above do not hold merely because nothing is.
  EXPECT_EQ(read_core_settings(folder / "good.json", defaults).model_id, "large-v3-turbo-q8_0");
}

TEST(VoiceCatalogue, FindsExactIdsOnly) {
  ASSERT_TRUE(find_model("small-q8_0"));
  EXPECT_EQ(find_model("small-q8_0")->label, "Compacto (Macs con poca RAM)");
  EXPECT_FALSE(find_model("Small-q8_0"));
  EXPECT_FALSE(find_model("small-q8_0 "));
  for (const auto& entry : kVoiceModelCatalog) {
    // A SHA-256 digest is 32 bytes, written as two hex digits each; the next check accepts
    // lower-case digits alone.
    EXPECT_EQ(entry.sha256.size(), 64u) << entry.id;
    EXPECT_EQ(entry.sha256.find_first_not_of("0123456789abcdef"), std::string_view::npos) << entry.id;
  }
}

// The lookup over a prepared data folder: which settings, which files, how much memory.
struct Lookup {
  const char* what;
  const char* settings;  // null: no settings.json
  std::vector<const char*> files;
  std::uint64_t memory;
  const char* expected_id;  // null: the "no model" text
};

TEST(VoiceModelLookup, ConfiguredModelFirstThenTheCatalogueInOrder) {
  // The wanted id is the configured one or, failing that, the default for the memory. If its file
  // is absent, the catalogue is searched in order: with q8 configured but only small and q5 on
  // disk, q5 wins even at 8 GiB, since memory has no say once an id is configured. In the invalid
  // file the lower-case "paste" voids the q8 id as well, so 8 GiB leads to small although q8 is
  // there.
  const std::vector<Lookup> cases = {
      {"no settings, much memory", nullptr,
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q5_0.bin"}, 32 * GiB, "large-v3-turbo-q5_0"},
      {"no settings, little memory", nullptr,
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q5_0.bin"}, 8 * GiB, "small-q8_0"},
      {"configured q8 with only small", R"({"model_id":"large-v3-turbo-q8_0"})",
       {"ggml-small-q8_0.bin"}, 32 * GiB, "small-q8_0"},
      {"configured q8 with all three", R"({"model_id":"large-v3-turbo-q8_0"})",
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q5_0.bin", "ggml-large-v3-turbo-q8_0.bin"}, 32 * GiB,
       "large-v3-turbo-q8_0"},
      {"configured q8 absent: q5 comes before small", R"({"model_id":"large-v3-turbo-q8_0"})",
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q5_0.bin"}, 8 * GiB, "large-v3-turbo-q5_0"},
      {"id outside the catalogue", R"({"model_id":"medium"})",
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q8_0.bin"}, 32 * GiB, "large-v3-turbo-q8_0"},
      {"invalid file: memory rule", R"({"model_id":"large-v3-turbo-q8_0","insert_mode":"paste"})",
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q8_0.bin"}, 8 * GiB, "small-q8_0"},
      {"nothing downloaded", R"({"model_id":"small-q8_0"})", {}, 8 * GiB, nullptr},
  };
  for (const auto& c : cases) {
    // A new home for each case, so that one case's files are not found by the next.
    VoiceDataHome home;
    if (c.settings) home.settings(c.settings);
    // One byte is enough to be found: these cases depend on the file's name and presence, not on
    // its size or digest.
    for (const char* file : c.files) shell::testing::put_file(home.models() + "/" + file, "x");
    auto choice = locate_voice_model_in(home.root(), c.memory);
    if (!c.expected_id) {
      ASSERT_FALSE(choice) << c.what;
      EXPECT_EQ(choice.error(), tessaro::kNoVoiceModel) << c.what;
      continue;
    }
    // The streamed text is evaluated only when the assertion fails. That matters because error()
    // may not be called on a result that holds a value.
    ASSERT_TRUE(choice) << c.what << ": " << choice.error();
    EXPECT_EQ(choice->id, c.expected_id) << c.what;
    EXPECT_EQ(choice->label, find_model(c.expected_id)->label) << c.what;
    EXPECT_EQ(choice->path, home.models() + "/" + std::string(find_model(c.expected_id)->file)) << c.what;
  }
}

TEST(VoiceModelLookup, WhatCountsAsPresent) {
  VoiceDataHome home;
  // A folder named like a model counts; a link to nothing does not.
  shell::testing::make_folder(home.models() + "/ggml-large-v3-turbo-q8_0.bin");
  // With no settings, 32 GiB asks for q5 first, and this is its name. Were the dangling link to
  // count as present, the answer would be q5 and not the q8 folder.
  shell::testing::make_symlink(home.root() + "/nada", home.models() + "/ggml-large-v3-turbo-q5_0.bin");
  auto choice = locate_voice_model_in(home.root(), 32 * GiB);
  ASSERT_TRUE(choice) << choice.error();
  EXPECT_EQ(choice->id, "large-v3-turbo-q8_0");
}

TEST(VoiceModelLookup, TheTwoFailureTexts) {
  // The data folder is passed as a result that may itself be a failure. Its own text, "sin
  // carpeta", does not reach the caller, who gets a fixed message.
  auto unresolved = locate_voice_model_in(std::unexpected(shell::Error{"sin carpeta"}), 8 * GiB);
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.error(), "No se encontró el directorio de Corvela Voice.");

  // A data folder that does not exist is not the first text: it reads as defaults and no model.
  shell::testing::TempFolder empty;
  auto missing = locate_voice_model_in(empty.path(), 8 * GiB);
  ASSERT_FALSE(missing);
  // Written out in full here, while the test above compares with the constant kNoVoiceModel, so a
  // change to the wording is noticed.
  EXPECT_EQ(missing.error(), "Corvela Voice no tiene un modelo local descargado. Abrilo una vez para instalarlo.");
}

TEST(VoiceModelLookup, LanguageAndMicrophoneOfTheSettings) {
  struct Case {
    const char* settings;
    std::optional<std::string> language;
    std::optional<std::string> mic;
  };
  // The language is trimmed before it is judged: blank text, including the ideographic space
  // U+3000, and "auto" give no language, but the match is case-sensitive, so "Auto" stays as a
  // value. The microphone keeps its blanks. Where the language key is absent, the default "es"
  // shows through.
  const Case cases[] = {
      {R"({"language":"  es\n"})", "es", std::nullopt},
      {R"({"language":"auto"})", std::nullopt, std::nullopt},
      {R"({"language":" auto "})", std::nullopt, std::nullopt},
      {R"({"language":""})", std::nullopt, std::nullopt},
      {R"({"language":"\u3000"})", std::nullopt, std::nullopt},
      {R"({"language":"Auto"})", "Auto", std::nullopt},
      {R"({"mic_device":" USB "})", "es", " USB "},
      {R"({"mic_device":null})", "es", std::nullopt},
  };
  for (const auto& c : cases) {
    VoiceDataHome home;
    home.settings(c.settings);
    // Some model must be present, or the lookup would fail and there would be no choice to carry
    // the language and microphone.
    shell::testing::put_file(home.models() + "/ggml-small-q8_0.bin", "x");
    auto choice = locate_voice_model_in(home.root(), 8 * GiB);
    ASSERT_TRUE(choice) << c.settings;
    EXPECT_EQ(choice->language, c.language) << c.settings;
    EXPECT_EQ(choice->mic_device, c.mic) << c.settings;
  }
}

TEST(VoiceModelLookup, ReadsTheDataFolderBelowXdgDataHome) {
  VoiceDataHome home;
  shell::testing::put_file(home.models() + "/ggml-small-q8_0.bin", "x");
  // Called without a folder or a memory size, so both come from the environment and the machine.
  // With small as the one file present, the result is the same whatever the memory.
  auto choice = tessaro::locate_voice_model();
  ASSERT_TRUE(choice) << choice.error();
  EXPECT_EQ(choice->path, home.models() + "/ggml-small-q8_0.bin");
}

}  // namespace
