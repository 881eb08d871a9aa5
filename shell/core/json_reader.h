// Typed access to one JSON object of the built-in configuration.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/error.h"
#include "shell/core/json.h"

namespace shell {

/// Reads the members of one JSON object by type. A missing member, a member of the wrong type
/// or a member that nothing read is an error; the reader keeps the first one and answers
/// neutral values after it, so a checker reads every member in a row and asks `finish()` once.
class ObjectReader {
 public:
  /// `where` names the object in error texts, for example "app.json: windows[0]".
  ObjectReader(const shell::Json& value, std::string where);

  std::string text(std::string_view key);
  bool flag(std::string_view key);
  int integer(std::string_view key);
  /// An array whose every item is a string.
  std::vector<std::string> texts(std::string_view key);
  /// An array or an object (checked for the kind only); null after an error.
  const shell::Json& array(std::string_view key);
  const shell::Json& object(std::string_view key);
  /// A member of any type, which must be present.
  const shell::Json& value(std::string_view key);

  /// Records an error of the caller's own about this object (the first error wins).
  void fail(std::string_view message);
  const std::string& where() const { return where_; }

  /// The first error, or an error naming a member that nothing read.
  shell::Status finish() const;

 private:
  const shell::Json* member(std::string_view key, std::string_view kind, bool (*has_kind)(const shell::Json&));

  const shell::Json* object_;
  std::string where_;
  std::vector<std::string> read_;
  std::optional<shell::Error> error_;
};

}  // namespace shell
