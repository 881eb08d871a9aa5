// Needs a running Secret Service on the session bus with an unlocked default keyring;
// tools/test.sh starts gnome-keyring in a private D-Bus session for it and sets
// TESSARO_REQUIRE_SECRET_SERVICE, which turns a missing service into a failure instead of a skip.
#include "shell/services/secret_keyring.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shell/services/secrets_service.h"

namespace {

const char* const kSchema = "ar.corvela.prueba.keyring";

// What the desktop's own tool finds under the attribute key=`key` (any schema), or nothing.
std::optional<std::string> secret_tool_lookup(const std::string& key) {
  std::string command = "secret-tool lookup key '" + key + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string text;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe.get())) text += buffer.data();
  int status = ::pclose(pipe.release());
  if (status != 0) return std::nullopt;
  return text;
}

std::unique_ptr<shell::SecretStore> keyring_or_skip() {
  auto keyring = shell::open_secret_keyring(kSchema);
  if (!keyring && std::getenv("TESSARO_REQUIRE_SECRET_SERVICE")) {
    ADD_FAILURE() << "no Secret Service with a default keyring answered";
  }
  return keyring;
}

TEST(SecretKeyring, KeepsTheLoginInTheSecretServiceUnderItsKey) {
  auto keyring = keyring_or_skip();
  if (!keyring) GTEST_SKIP() << "no Secret Service on this session bus";
  EXPECT_EQ(keyring->describe(), "the desktop's Secret Service");
  const std::string key = "rq_auth_session";
  ASSERT_TRUE(keyring->remove(key));
  EXPECT_EQ(keyring->get(key).value(), std::nullopt);

  ASSERT_TRUE(keyring->set(key, "{\"refresh_token\":\"uno\"}"));
  ASSERT_TRUE(keyring->set(key, "{\"refresh_token\":\"dos\"}"));
  ASSERT_TRUE(keyring->set("rq_auth_session-code-verifier", "verificador"));
  EXPECT_EQ(keyring->get(key).value(), "{\"refresh_token\":\"dos\"}") << "a second write replaces the first";
  // The service itself holds it, where the desktop's tools see it.
  EXPECT_EQ(secret_tool_lookup(key), "{\"refresh_token\":\"dos\"}");

  ASSERT_TRUE(keyring->remove(key));
  EXPECT_EQ(keyring->get(key).value(), std::nullopt);
  EXPECT_EQ(secret_tool_lookup(key), std::nullopt);
  EXPECT_EQ(keyring->get("rq_auth_session-code-verifier").value(), "verificador");
  ASSERT_TRUE(keyring->remove("rq_auth_session-code-verifier"));

  // The program's own choice of store takes the service when it answers.
  auto chosen = shell::open_desktop_secret_store(kSchema);
  ASSERT_TRUE(chosen);
  EXPECT_EQ((*chosen)->describe(), "the desktop's Secret Service");
}

}  // namespace
