// The invoke key: a fresh random secret per run that the shell's page bridge sends with
// every call, so that only the bridge script the shell placed in its own page can call.
#pragma once

#include <string>
#include <string_view>

namespace shell {

class InvokeKey {
 public:
  /// 16 bytes from the system's random generator, as 32 lowercase hex digits.
  static InvokeKey generate();
  explicit InvokeKey(std::string hex) : hex_(std::move(hex)) {}

  /// Constant-time comparison: the time taken does not depend on where the texts differ.
  bool matches(std::string_view candidate) const;

  /// The key for the page bridge script only; never log it.
  const std::string& reveal_for_page_script() const { return hex_; }

 private:
  std::string hex_;
};

}  // namespace shell
