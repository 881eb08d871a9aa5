/*
 * Sends commands to the secrets service as a window would and checks the replies, then checks
 * which store is picked for the desktop. The fixture gives the service an opener that returns a
 * file store in a temporary folder and records how often and with which identifier it was asked.
 * Replies arrive through a capture that the test waits on, so a test may wait after each call or
 * send many first and collect the replies later. The last test goes around the service and changes
 * the process environment to steer the choice of store.
 */
#include "shell/services/secrets_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "shell/services/secret_file_store.h"
#include "support/fake_app.h"
#include "support/fs_test_support.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;
using shell::testing::TempFolder;

// On a refusal the value holds the reason as text instead of a result.
struct Answer {
  bool ok;
  Json value;
};

class SecretsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = shell::make_secrets_service([this](const std::string& identifier) {
      ++opened_;
      identifier_ = identifier;
      return shell::Result<std::unique_ptr<shell::SecretStore>>(
          std::make_unique<shell::SecretFileStore>(folder_ / "secrets.json"));
    });
    config::AppConfig config;
    config.identifier = "ar.corvela.prueba";
    ASSERT_TRUE(service_->init(config));
  }

  // Waits for the reply before returning, so successive uses run strictly one after another. A
  // reply that never comes fails the test and reads as a refusal with a null value.
  Answer call(std::string_view command, Json args) {
    testing_support::ReplyCapture capture;
    service_->call(command,
                   {"plugin:secrets|" + std::string(command), std::move(args), "main", &app_, capture.replier()}, {});
    auto reply = capture.wait();
    EXPECT_TRUE(reply) << command;
    return reply ? Answer{reply->ok, reply->value} : Answer{false, nullptr};
  }

  // Declared before the service, so they are destroyed after it: the folder and the app outlive
  // whatever the service does while shutting down.
  TempFolder folder_;
  testing_support::FakeApp app_;
  std::unique_ptr<shell::ShellService> service_;
  // Atomic so that the opener may run on a thread other than the test's.
  std::atomic<int> opened_ = 0;
  std::string identifier_;
};

TEST_F(SecretsServiceTest, KeepsTheLoginsTwoKeysThroughOneStore) {
  for (const char* key : {"rq_auth_session", "rq_auth_session-code-verifier"}) {
    // A key with nothing kept replies null, the same as after its removal below.
    EXPECT_EQ(call("get", {{"key", key}}).value, nullptr) << key;
    EXPECT_TRUE(call("set", {{"key", key}, {"value", std::string("valor de ") + key}}).ok) << key;
    Answer kept = call("get", {{"key", key}});
    EXPECT_TRUE(kept.ok);
    EXPECT_EQ(kept.value, std::string("valor de ") + key);
    EXPECT_TRUE(call("remove", {{"key", key}}).ok) << key;
    EXPECT_EQ(call("get", {{"key", key}}).value, nullptr) << key;
  }
  // Five calls for each of two keys make ten calls, yet the opener ran once.
  EXPECT_EQ(opened_, 1) << "the store is picked once per process";
  EXPECT_EQ(identifier_, "ar.corvela.prueba");
}

TEST_F(SecretsServiceTest, CallsSentWithoutWaitingRunInTheOrderTheyCame) {
  // Fifty writes and then a removal, none waiting for the one before, and again fifty writes.
  std::vector<std::unique_ptr<testing_support::ReplyCapture>> captures;
  // Each capture sits behind a pointer, so growth of the vector does not move one whose reply is
  // still pending.
  auto send = [&](std::string_view command, Json args) {
    captures.push_back(std::make_unique<testing_support::ReplyCapture>());
    service_->call(
        command, {"plugin:secrets|" + std::string(command), std::move(args), "main", &app_, captures.back()->replier()},
        {});
  };
  for (int i = 1; i <= 50; ++i) send("set", {{"key", "rq_auth_session"}, {"value", std::to_string(i)}});
  send("remove", {{"key", "rq_auth_session"}});
  for (int i = 1; i <= 50; ++i) send("set", {{"key", "rq_auth_session-code-verifier"}, {"value", std::to_string(i)}});
  // All 101 calls are already sent by now; the waiting only collects their replies.
  for (auto& capture : captures) {
    auto reply = capture->wait();
    ASSERT_TRUE(reply && reply->ok);
  }
  // Had any of the fifty writes run after the removal, its number would be found here. For the
  // other key, "50" shows that the last write sent was also the last to land.
  EXPECT_EQ(call("get", {{"key", "rq_auth_session"}}).value, nullptr);
  EXPECT_EQ(call("get", {{"key", "rq_auth_session-code-verifier"}}).value, "50");
}

TEST_F(SecretsServiceTest, RefusesEveryOtherKeyAndMalformedCalls) {
  struct Case {
    const char* command;
    Json args;
  };
  // The keys include near misses: one character too many, other letter case, an empty name and a
  // path. The last row has a permitted key, so there it is the command that is refused.
  const Case cases[] = {
      {"set", {{"key", "corvela_editor_session"}, {"value", "x"}}},
      {"set", {{"key", "rq_auth_session2"}, {"value", "x"}}},
      {"set", {{"key", "RQ_AUTH_SESSION"}, {"value", "x"}}},
      {"get", {{"key", ""}}},
      {"get", {{"key", "../secrets"}}},
      {"get", Json::object()},
      {"remove", {{"key", 7}}},
      {"set", {{"key", "rq_auth_session"}}},                    // no value
      {"set", {{"key", "rq_auth_session"}, {"value", nullptr}}},  // not a text
      {"list", {{"key", "rq_auth_session"}}},
  };
  for (const Case& c : cases) {
    Answer refused = call(c.command, c.args);
    EXPECT_FALSE(refused.ok) << c.command << " " << c.args.dump();
    EXPECT_TRUE(refused.value.is_string());
  }
  EXPECT_EQ(call("set", {{"key", "otra"}, {"value", "x"}}).value, "the secret storage keeps no key named \"otra\"");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "secrets.json")) << "nothing refused was written";
}

TEST(SecretsService, AStoreThatCannotBeOpenedFailsEveryCallWithItsReason) {
  int opened = 0;
  auto service = shell::make_secrets_service([&opened](const std::string&) {
    ++opened;
    return shell::Result<std::unique_ptr<shell::SecretStore>>(shell::fail("no data folder"));
  });
  // Init succeeds although the store cannot be opened; the failure comes out in the replies to the
  // calls.
  ASSERT_TRUE(service->init(config::AppConfig{}));
  testing_support::FakeApp app;
  for (int round = 0; round < 2; ++round) {
    testing_support::ReplyCapture capture;
    service->call("get", {"plugin:secrets|get", {{"key", "rq_auth_session"}}, "main", &app, capture.replier()}, {});
    auto reply = capture.wait();
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->value, "no data folder");
  }
  // The second round got the same reason without another attempt, so a failed opening is
  // remembered like a successful one.
  EXPECT_EQ(opened, 1);
}

// Without a session bus no Secret Service can answer: the file in the data folder serves.
TEST(OpenDesktopSecretStore, WithoutASecretServiceUsesTheFileInTheDataFolder) {
  TempFolder folder;
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* data = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the text that getenv returned. The pointers themselves
  // serve later only to tell an unset variable from an empty one.
  std::string saved_bus = bus ? bus : "", saved_data = data ? data : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder / "no-bus")).c_str(), 1);
  ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  auto store = shell::open_desktop_secret_store("ar.corvela.prueba");
  // The environment is put back before the first ASSERT, which would leave the test on failure and
  // let the changed variables reach later tests.
  bus ? ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus.c_str(), 1) : ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  data ? ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(store) << store.error().message;
  std::string path = folder / "ar.corvela.prueba/secrets.json";
  EXPECT_EQ((*store)->describe(), "the file " + path);
  ASSERT_TRUE((*store)->set("rq_auth_session", "token"));
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
