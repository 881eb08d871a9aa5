// Where the page's secrets (the cloud login) are kept: one interface, one backend per kind of
// store. Values are never logged or put into an error's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace shell {

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  /// The value kept under `key`, or nothing when none is.
  virtual Result<std::optional<std::string>> get(std::string_view key) = 0;
  /// Keeps `value` under `key`, replacing any earlier one.
  virtual Status set(std::string_view key, std::string_view value) = 0;
  /// Forgets `key`; forgetting an absent key succeeds.
  virtual Status remove(std::string_view key) = 0;
  /// What the store is, for the one line the program prints when it picks it (never a value).
  virtual std::string describe() const = 0;
};

}  // namespace shell
