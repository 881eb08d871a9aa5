/*
 * Prepares a temporary data folder with settings and model files, runs the model lookup over it
 * and compares the chosen model, path, language and microphone, or the failure text. The model
 * files hold only an "x", so a choice rests on their names and presence, not on their contents.
 * The tests before the last pass the root and a memory size themselves, which keeps the machine's
 * own memory out of the result; the last relies on the XDG_DATA_HOME that VoiceDataHome sets.
 * Table rows each build their own folder, so nothing carries over between them.
 */
#include "src/voice/voice_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/core_settings.h"
#include "settings/model_catalog.h"
#include "support/voice_test_support.h"

namespace {

using namespace corvela_voice_core;
using tessaro::locate_voice_model_in;
using voice_testing::VoiceDataHome;

// The 64-bit operand matters: 32 * GiB is 2^35, beyond 32 bits.
constexpr std::uint64_t GiB = 1ull << 30;

// The lookup over a prepared data folder: which settings, which files, how much memory.
struct Lookup {
  const char* what;
  const char* settings;  // null: no settings.json
  std::vector<const char*> files;
  // Decides only where the settings name no usable model: without settings, 8 GiB gives small
  // although q5 is there, while a configured but absent q8 gives q5 at the same 8 GiB.
  std::uint64_t memory;
  const char* expected_id;  // null: the "no model" text
};

// Together the rows fix the order q8, q5, small. In the invalid-file row one bad field discards
// the whole settings file, so its model_id is ignored too and 8 GiB leads to small although the q8
// file is present.
TEST(VoiceModelLookup, ConfiguredModelFirstThenTheCatalogueInOrder) {
  const std::vector<Lookup> cases = {
      {"no settings, much memory",
       nullptr,
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q5_0.bin"},
       32 * GiB,
       "large-v3-turbo-q5_0"},
      {"no settings, little memory",
       nullptr,
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q5_0.bin"},
       8 * GiB,
       "small-q8_0"},
      {"configured q8 with only small",
       R"({"model_id":"large-v3-turbo-q8_0"})",
       {"ggml-small-q8_0.bin"},
       32 * GiB,
       "small-q8_0"},
      {"configured q8 with all three",
       R"({"model_id":"large-v3-turbo-q8_0"})",
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q5_0.bin", "ggml-large-v3-turbo-q8_0.bin"},
       32 * GiB,
       "large-v3-turbo-q8_0"},
      {"configured q8 absent: q5 comes before small",
       R"({"model_id":"large-v3-turbo-q8_0"})",
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q5_0.bin"},
       8 * GiB,
       "large-v3-turbo-q5_0"},
      {"id outside the catalogue",
       R"({"model_id":"medium"})",
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q8_0.bin"},
       32 * GiB,
       "large-v3-turbo-q8_0"},
      {"invalid file: memory rule",
       R"({"model_id":"large-v3-turbo-q8_0","insert_mode":"paste"})",
       {"ggml-small-q8_0.bin", "ggml-large-v3-turbo-q8_0.bin"},
       8 * GiB,
       "small-q8_0"},
      {"nothing downloaded", R"({"model_id":"small-q8_0"})", {}, 8 * GiB, nullptr},
  };
  for (const auto& c : cases) {
    VoiceDataHome home;
    if (c.settings) home.settings(c.settings);
    for (const char* file : c.files) shell::testing::put_file(home.models() + "/" + file, "x");
    auto choice = locate_voice_model_in(home.root(), c.memory);
    if (!c.expected_id) {
      ASSERT_FALSE(choice) << c.what;
      EXPECT_EQ(choice.error(), tessaro::kNoVoiceModel) << c.what;
      // The checks below read the chosen model and look expected_id up, and such a row has
      // neither.
      continue;
    }
    ASSERT_TRUE(choice) << c.what << ": " << choice.error();
    EXPECT_EQ(choice->id, c.expected_id) << c.what;
    // The result of find_model is dereferenced unchecked, so an expected_id has to be in the
    // catalogue.
    EXPECT_EQ(choice->label, find_model(c.expected_id)->label) << c.what;
    EXPECT_EQ(choice->path, home.models() + "/" + std::string(find_model(c.expected_id)->file)) << c.what;
  }
}

TEST(VoiceModelLookup, WhatCountsAsPresent) {
  VoiceDataHome home;
  // A folder named like a model counts; a link to nothing does not.
  shell::testing::make_folder(home.models() + "/ggml-large-v3-turbo-q8_0.bin");
  shell::testing::make_symlink(home.root() + "/nada", home.models() + "/ggml-large-v3-turbo-q5_0.bin");
  auto choice = locate_voice_model_in(home.root(), 32 * GiB);
  ASSERT_TRUE(choice) << choice.error();
  // Only the folder bears the q8 name, so this id can come back only if a folder passes as
  // present.
  EXPECT_EQ(choice->id, "large-v3-turbo-q8_0");
}

TEST(VoiceModelLookup, TheTwoFailureTexts) {
  // The failed root carries its own text, "sin carpeta", which the lookup replaces with a fixed
  // sentence.
  auto unresolved = locate_voice_model_in(std::unexpected(shell::Error{"sin carpeta"}), 8 * GiB);
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.error(), "No se encontró el directorio de Corvela Voice.");

  // A data folder that does not exist is not the first text: it reads as defaults and no model.
  shell::testing::TempFolder empty;
  auto missing = locate_voice_model_in(empty.path(), 8 * GiB);
  ASSERT_FALSE(missing);
  // Spelled out here, while the table above compares with kNoVoiceModel, so a change of wording
  // shows up.
  EXPECT_EQ(missing.error(), "Corvela Voice no tiene un modelo local descargado. Abrilo una vez para instalarlo.");
}

TEST(VoiceModelLookup, LanguageAndMicrophoneOfTheSettings) {
  struct Case {
    const char* settings;
    std::optional<std::string> language;
    std::optional<std::string> mic;
  };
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
    // Without a model file the lookup would fail and give no language or microphone to compare.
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
  // With a single model present, the path does not hinge on the memory of the test machine.
  auto choice = tessaro::locate_voice_model();
  ASSERT_TRUE(choice) << choice.error();
  EXPECT_EQ(choice->path, home.models() + "/ggml-small-q8_0.bin");
}

}  // namespace
