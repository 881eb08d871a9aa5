#include "shell/services/opener_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;
using namespace std::string_literals;

// The opener with a recorder in place of the system browser, called as the router calls it for
// a window granted http and https addresses.
class OpenUrl : public ::testing::Test {
 protected:
  shell::CommandReply open(const std::string& url, const std::string& window = "main") {
    testing_support::ReplyCapture capture;
    opener_->call("open_url", {"plugin:opener|open_url", Json{{"url", url}}, window, &app_, capture.replier()},
                  config::CommandGrant{{"http://*", "https://*"}});
    auto reply = capture.wait();
    EXPECT_TRUE(reply) << url;
    return reply.value_or(shell::CommandReply::error("no reply"));
  }
  void user_presses(const std::string& window = "main") { app_.activated.push_back(window); }

  testing_support::FakeApp app_;
  std::vector<std::string> launched_;
  std::unique_ptr<shell::ShellService> opener_ = shell::make_opener_service([this](std::string_view address) {
    launched_.emplace_back(address);
    return shell::Status{};
  });
};

TEST_F(OpenUrl, AWebAddressOpensOnlyJustAfterAPressOfTheUsersInThatWindow) {
  // A page script alone: nothing reaches the browser.
  EXPECT_FALSE(open("https://ejemplo.test/a").ok);
  // A press in another window does not count for this one.
  user_presses("carpeta-1");
  EXPECT_FALSE(open("https://ejemplo.test/a").ok);

  user_presses();
  auto opened = open("https://ejemplo.test/a");
  EXPECT_TRUE(opened.ok) << opened.value.dump();
  // The press is used up: a second address needs a second press.
  EXPECT_FALSE(open("https://ejemplo.test/b").ok);
  EXPECT_EQ(launched_, std::vector<std::string>{"https://ejemplo.test/a"});
}

TEST_F(OpenUrl, AddressesOutsideTheScopeOrWithControlCharactersAreRefusedWithoutUsingThePress) {
  struct Case {
    std::string url;
    bool opens;
  } cases[] = {
      {"https://ejemplo.test/a?b=c#d", true},
      {"http://ejemplo.test:8080/", true},
      {"https://ejemplo.test/año", true},
      {"https://ejemplo.test/\xC2\xA0", true},  // U+00A0 is past the controls
      // Not a web address: the opener's scope holds http and https only.
      {"mailto:alguien@ejemplo.test", false},
      {"tel:+5491100000000", false},
      {"file:///etc/passwd", false},
      // Control characters, which "*" would otherwise take.
      {"https://ejemplo.test/\nhttps://otro.test/", false},
      {"https://ejemplo.test/\r", false},
      {"https://ejemplo.test/\ta", false},
      {"https://ejemplo.test/"s + '\0' + "a", false},
      {"https://ejemplo.test/\x1B[2J", false},
      {"https://ejemplo.test/\x7F", false},
      {"https://ejemplo.test/\xC2\x85", false},  // NEL
      {"https://ejemplo.test/\xC2\x9F", false},
  };
  for (const Case& c : cases) {
    launched_.clear();
    app_.activated = {"main"};
    EXPECT_EQ(open(c.url).ok, c.opens) << c.url;
    EXPECT_EQ(launched_.size(), c.opens ? 1u : 0u) << c.url;
    EXPECT_EQ(app_.activated.empty(), c.opens) << c.url << ": only an address that opens uses the press";
  }
}

}  // namespace
