/*
 * Runs calls through a ServiceRouter that holds the permissions of the built application config
 * and checks which of them reach a service. The fixture registers a recording service under each
 * of five names, and route() sends one key as if from a named window and waits for the reply. A
 * permitted call leaves its command and granted scope in the recorder. A refused one must still be
 * answered, but leave no record. The last test checks the key splitting by itself, without a
 * router.
 */
#include <gtest/gtest.h>

#include "shell/config/app_config.h"
#include "shell/services/service_router.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;

// Records what reached it, so a test sees whether the router let a call through.
class RecordingService final : public shell::ShellService {
 public:
  explicit RecordingService(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  // The command is copied into an owned string because the view need not outlive the call. Command
  // and scope are pushed together, so index i in both vectors belongs to the same call. The reply
  // has to be sent here, since route() waits for one.
  void call(std::string_view command, shell::CommandRequest request, const config::CommandGrant& grant) override {
    calls.emplace_back(command);
    scopes.push_back(grant.scope);
    request.reply.send(shell::CommandReply::success("hecho"));
  }
  std::vector<std::string> calls;
  std::vector<std::vector<std::string>> scopes;

 private:
  std::string name_;
};

struct Routed {
  bool ok;
  Json value;
};

class ServiceRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto built = config::build_app_config();
    ASSERT_TRUE(built) << built.error().message;
    config_ = std::make_unique<config::AppConfig>(std::move(*built));
    router_ = std::make_unique<shell::ServiceRouter>(config_->permissions);
    for (const char* name : {"fs", "opener", "process", "secrets", "window"}) {
      auto service = std::make_unique<RecordingService>(name);
      // The raw pointer is taken before the router receives the unique_ptr. It stays valid as long
      // as router_ lives, which lets tests read the recorder afterwards.
      services_[name] = service.get();
      ASSERT_TRUE(router_->add(std::move(service)));
    }
  }

  Routed route(const std::string& window, const std::string& key) {
    testing_support::ReplyCapture capture;
    router_->route({key, Json::object(), window, &app_, capture.replier()});
    auto reply = capture.wait();
    EXPECT_TRUE(reply);
    return {reply->ok, reply->value};
  }

  testing_support::FakeApp app_;
  std::unique_ptr<config::AppConfig> config_;
  std::unique_ptr<shell::ServiceRouter> router_;
  std::map<std::string, RecordingService*> services_;
};

TEST_F(ServiceRouterTest, PermittedCallsReachTheirServiceWithTheirScope) {
  auto read = route("main", "plugin:fs|read_text_file");
  EXPECT_TRUE(read.ok);
  ASSERT_EQ(services_["fs"]->calls, std::vector<std::string>{"read_text_file"});
  EXPECT_EQ(services_["fs"]->scopes[0], (std::vector<std::string>{"$HOME", "$HOME/**"}));

  // A folder window reaches the same command, without a scope of its own.
  EXPECT_TRUE(route("carpeta-2", "plugin:fs|read_text_file").ok);
  // Index 1 is the second call to fs in this test. An empty scope here shows that main's $HOME
  // entries are not carried over to another window.
  EXPECT_TRUE(services_["fs"]->scopes[1].empty());
}

TEST_F(ServiceRouterTest, RefusedCallsNeverReachTheService) {
  struct Case {
    const char* window;
    const char* key;
  };
  const Case cases[] = {
      {"otra", "plugin:fs|read_text_file"},         // neither main nor a folder window
      {"Main", "plugin:fs|read_text_file"},         // labels compare exactly
      {"carpeta-1", "plugin:process|restart"},      // main window only
      {"carpeta-1", "plugin:secrets|get"},     {"carpeta-1", "plugin:opener|open_path"},
      {"main", "plugin:window|close"},              // granted to no window
      {"main", "plugin:window|set_focus"},     {"main", "plugin:fs|copy_file"},
  };
  // Each refusal comes back as a failed reply, so a caller is never left waiting.
  for (const auto& c : cases) {
    auto routed = route(c.window, c.key);
    EXPECT_FALSE(routed.ok) << c.window << " " << c.key;
  }
  for (const auto& [name, service] : services_) EXPECT_TRUE(service->calls.empty()) << name;
}

TEST_F(ServiceRouterTest, UnknownServicesAndMalformedKeysAreNotFound) {
  // In order: an unregistered service, no bar, an empty service name, no plugin: prefix, and an
  // empty command. All five give the same error, which repeats the key exactly as it was sent.
  for (const char* key : {"plugin:nada|x", "plugin:fs", "plugin:|read_file", "fs|read_file", "plugin:fs|"}) {
    auto routed = route("main", key);
    EXPECT_FALSE(routed.ok);
    EXPECT_EQ(routed.value, std::string("Command ") + key + " not found");
  }
}

TEST(ServiceKey, SplitsServiceAndCommand) {
  auto split = shell::split_service_key("plugin:fs|read_text_file");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->first, "fs");
  EXPECT_EQ(split->second, "read_text_file");
}

}  // namespace
