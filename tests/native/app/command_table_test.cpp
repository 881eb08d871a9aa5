/*
 * Checks the table that leads from a command name to its handler. Matching and refusal are tested
 * by dispatching commands to a fake application, while uniqueness, the common prefix and the
 * presence of the dictation commands are read from the list of names.
 */
#include "src/app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/command_dispatch.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;
using testing_support::dispatch;
using testing_support::FakeApp;
using testing_support::ReplyCapture;
using testing_support::Sent;

TEST(CommandTable, RecognisesOnlyWholeExactNames) {
  FakeApp app;
  struct Case {
    const char* name;
    bool handled;
  };
  const Case cases[] = {
      {"editor_native_accent", true},    {"Editor_native_accent", false},   // letter case
      {"editor_native_accent ", false},  // trailing blank
      {" editor_native_accent", false},  {"editor_native", false},          // prefix
      {"editor_native_accent_x", false}, {"", false},
  };
  for (const auto& c : cases) {
    // The arguments are the same in all rows, so the name alone decides whether the command is
    // handled.
    EXPECT_EQ(dispatch(app, c.name, Json{{"accent", "#fff"}}).handled, c.handled) << '"' << c.name << '"';
  }
}

TEST(CommandTable, UnknownNameIsRefusedAndItsCallStillSettles) {
  FakeApp app;
  // Declared outside the block so that it outlives the request: the reply counted below is made
  // when the request is destroyed.
  ReplyCapture capture;
  {
    EXPECT_FALSE(tessaro::dispatch_command({"editor_nada", Json::object(), "main", &app, capture.replier()}));
  }
  // The handler drops the request; a replier nobody answered still settles the page's call.
  EXPECT_EQ(capture.count(), 1);
}

TEST(CommandTable, NamesAreUniqueAndPrefixed) {
  auto names = tessaro::command_names();
  // An empty list would pass both checks below without having tested a single name.
  ASSERT_FALSE(names.empty());
  // adjacent_find compares neighbours only, so equal names have to be brought together first. The
  // sort works on a copy.
  std::vector<std::string_view> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (auto name : names) EXPECT_TRUE(name.starts_with("editor_")) << name;
}

TEST(VoiceCommandTable, TheFiveDictationCommandsAreRegistered) {
  const auto names = tessaro::command_names();
  for (const char* name :
       {"editor_voice_start", "editor_voice_level", "editor_voice_stop", "editor_voice_cancel", "editor_voice_status"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
