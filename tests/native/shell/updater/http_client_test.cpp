// The addresses the updater may fetch.
#include "shell/updater/http_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace shell::updater;

TEST(UpdaterAddresses, HttpsAlwaysAndLoopbackHttpOnlyInTests) {
  struct Case {
    const char* url;
    // The expected result with loopback testing off, then with it on.
    bool in_release, in_loopback_test;
  };
  const Case cases[] = {
      {"https://descargas.corvela.example/downloads/updater/latest.json", true, true},
      {"https://127.0.0.1:8443/x", true, true},
      {"http://127.0.0.1:8080/x", false, true},
      {"http://localhost:8080/x", false, true},
      {"http://descargas.corvela.example/x", false, false},
      {"http://127.0.0.2/x", false, false},
      {"ftp://descargas.corvela.example/x", false, false},
      {"file:///usr/bin/corvela-tessaro", false, false},
      {"descargas.corvela.example/x", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_update_address(c.url, {false}).has_value(), c.in_release) << c.url;
    EXPECT_EQ(check_update_address(c.url, {true}).has_value(), c.in_loopback_test) << c.url;
  }
}

}  // namespace
