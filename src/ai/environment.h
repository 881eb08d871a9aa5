// A snapshot of the program's environment, so the rules that read it are plain functions of
// their input and tests can hand them any environment.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tessaro {

class Environment {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;

  Environment() = default;
  explicit Environment(Values values) : values_(std::move(values)) {}

  /// The program's environment as it is now.
  static Environment current();

  /// The value's bytes when the variable is present (valid text or not), else null.
  const std::string* find(std::string_view name) const;

  /// The value when the variable is present and its value is valid UTF-8, else null.
  const std::string* find_text(std::string_view name) const;

 private:
  Values values_;
};

}  // namespace tessaro
