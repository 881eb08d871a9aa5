// A deployment made for the configuration tests.
#pragma once

#include "shell/core/json.h"

namespace testing_support {

/// A minisign public-key file (comment line, then "Ed" + 8-byte id + 32-byte key in base64)
/// in base64 again, as the deployment holds it.
inline constexpr const char* kTestKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUYyRTNENEM1QjZBNzk4OApSV1NJZVdwYlREMHVIMEJWOHVaZHFh"
    "S0dQeFdXZnBHdkwrMGUvZ2tLMmRYbzIwbHpvb0tTcko5ZAo=";

/// Every deployment setting, each valid.
inline shell::Json test_deployment() {
  return {{"downloadSiteUrl", "https://descargas.ejemplo.test"},
          {"updaterPubkey", kTestKey},
          {"cloudDatabaseUrl", "https://proyecto.nube.test"},
          {"cloudClientKey", "clave-de-prueba"},
          {"backendApiBase", "https://api.ejemplo.test/v2"}};
}

}  // namespace testing_support
