#include "shell/bridge/page_scripts.h"

#include <gtest/gtest.h>

#include "shell/bridge/invoke_key.h"

namespace {

using shell::Json;

TEST(PageScripts, TextsCannotBreakOutOfTheirLiterals) {
  const std::string hostile = "x\");alert(1);(\"\u2028'\\";
  std::string emitted = shell::emit_script(hostile, Json{{"t", hostile}});
  // The arguments of the call, read back as JSON, are exactly what was sent: nothing of the
  // text escaped its literal.
  auto open = emitted.find("__emit(");
  auto close = emitted.rfind(");})();");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  Json arguments = Json::parse("[" + emitted.substr(open + 7, close - open - 7) + "]");
  EXPECT_EQ(arguments, (Json{hostile, {{"t", hostile}}}));
  EXPECT_EQ(emitted.find("\xe2\x80\xa8"), std::string::npos);  // U+2028 travels escaped

  auto key = shell::InvokeKey::generate();
  std::string bridge = shell::bridge_script(key, hostile);
  EXPECT_NE(bridge.find("label: \"x\\\");alert(1);"), std::string::npos);
  EXPECT_NE(bridge.find("var key = \"" + key.reveal_for_page_script() + "\";"), std::string::npos);
}

}  // namespace
