/*
 * Looks up each of the five dictation commands by its exact name in the command table; other names
 * and their order don't matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "src/comandos.h"

namespace {

TEST(VoiceCommandTable, TheFiveDictationCommandsAreRegistered) {
  const auto names = tessaro::command_names();
  for (const char* name : {"editor_voice_start", "editor_voice_level", "editor_voice_stop", "editor_voice_cancel",
                           "editor_voice_status"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
