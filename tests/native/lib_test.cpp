/*
 * Checks, against a FakeApp that records the windows it builds, that the main window is created
 * once from its configuration entry, and that the automation switch is recognised on the command
 * line.
 */
#include <gtest/gtest.h>

#include "src/lib.h"
#include "support/fake_app.h"

namespace {

using testing_support::FakeApp;

config::WindowConfig window_labelled(std::string label) {
  config::WindowConfig window{};
  window.label = std::move(label);
  window.url = "index.html";
  return window;
}

TEST(EnsureMainWindow, BuildsMainFromItsEntryOnlyWhenMissing) {
  FakeApp app;
  std::vector<config::WindowConfig> windows{window_labelled("otra"), window_labelled("main")};
  ASSERT_TRUE(tessaro::ensure_main_window(app, windows));
  // "otra" comes first in the list, yet only "main" is built: the entry is chosen by label, not by
  // position.
  EXPECT_EQ(app.built, std::vector<std::string>{"main"});

  // Already there: nothing is built again.
  ASSERT_TRUE(tessaro::ensure_main_window(app, windows));
  EXPECT_EQ(app.built.size(), 1u);
}

TEST(EnsureMainWindow, ConfigurationWithoutMainBuildsNothing) {
  FakeApp app;
  // A list without "main" still counts as success, so the caller sees true although no window
  // exists.
  ASSERT_TRUE(tessaro::ensure_main_window(app, {window_labelled("carpeta-1")}));
  EXPECT_TRUE(app.built.empty());
}

TEST(CommandLine, OnlyTheAutomationFlagIsRead) {
  using Args = std::vector<std::string>;
  EXPECT_FALSE(tessaro::wants_automation(Args{"corvela-tessaro"}));
  EXPECT_TRUE(tessaro::wants_automation(Args{"corvela-tessaro", "--automation"}));
  // The flag must match as a whole argument; a value joined to it makes it a different one.
  EXPECT_FALSE(tessaro::wants_automation(Args{"corvela-tessaro", "--automation=1"}));
  // The program's own name is not an argument.
  EXPECT_FALSE(tessaro::wants_automation(Args{"--automation"}));
}

}  // namespace
