/*
 * Reads a JSON object member by member, checking kinds on the way. Each typed getter passes a kind
 * test and its wording to member(), which notes the key, looks it up and answers a pointer or
 * null; the getter turns null into a neutral value. The first failure is kept in error_ and stops
 * later lookups, so a caller can read everything and ask finish() last.
 */
#include "shell/core/json_reader.h"

#include <algorithm>
#include <limits>

namespace shell {
namespace {

using shell::Json;

// Static, so the reference handed out after an error stays valid once the call returns.
const Json& null_json() {
  static const Json null_value;
  return null_value;
}

bool is_string(const Json& v) { return v.is_string(); }
bool is_boolean(const Json& v) { return v.is_boolean(); }
bool is_integer(const Json& v) { return v.is_number_integer(); }
bool is_array(const Json& v) { return v.is_array(); }
bool is_object(const Json& v) { return v.is_object(); }
bool is_anything(const Json&) { return true; }

}  // namespace

// Keeps a pointer, not a copy, so the JSON value must outlive the reader and the references taken
// from it.
ObjectReader::ObjectReader(const Json& value, std::string where)
    : object_(value.is_object() ? &value : nullptr), where_(std::move(where)) {
  if (object_ == nullptr) fail("must be an object");
}

void ObjectReader::fail(std::string_view message) {
  if (!error_) error_ = shell::Error{where_ + ": " + std::string(message)};
}

const Json* ObjectReader::member(std::string_view key, std::string_view kind, bool (*has_kind)(const Json&)) {
  if (error_ || object_ == nullptr) return nullptr;
  // Noted before the lookup; finish() compares these names with the object's own keys.
  read_.emplace_back(key);
  auto found = object_->find(key);
  if (found == object_->end()) {
    fail("\"" + std::string(key) + "\" is missing");
    return nullptr;
  }
  if (!has_kind(*found)) {
    fail("\"" + std::string(key) + "\" must be " + std::string(kind));
    return nullptr;
  }
  return &*found;
}

std::string ObjectReader::text(std::string_view key) {
  const Json* found = member(key, "a string", is_string);
  return found ? found->get<std::string>() : std::string();
}

bool ObjectReader::flag(std::string_view key) {
  const Json* found = member(key, "true or false", is_boolean);
  return found ? found->get<bool>() : false;
}

int ObjectReader::integer(std::string_view key) {
  const Json* found = member(key, "an integer", is_integer);
  if (!found) return 0;
  // The library's parser stores non-negative integers as unsigned, so 2147483648 is compared here,
  // exceeds the int maximum 2147483647 and falls through to the range error.
  if (found->is_number_unsigned()) {
    auto value = found->get<Json::number_unsigned_t>();
    if (value <= static_cast<Json::number_unsigned_t>(std::numeric_limits<int>::max())) {
      return static_cast<int>(value);
    }
  } else {
    auto value = found->get<Json::number_integer_t>();
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
      return static_cast<int>(value);
    }
  }
  fail("\"" + std::string(key) + "\" is out of range");
  return 0;
}

std::vector<std::string> ObjectReader::texts(std::string_view key) {
  const Json* found = member(key, "a list of strings", is_array);
  std::vector<std::string> items;
  if (!found) return items;
  for (const Json& item : *found) {
    if (!item.is_string()) {
      fail("\"" + std::string(key) + "\" must hold strings only");
      // An empty list, not the strings gathered so far.
      return {};
    }
    items.push_back(item.get<std::string>());
  }
  return items;
}

const Json& ObjectReader::array(std::string_view key) {
  const Json* found = member(key, "a list", is_array);
  return found ? *found : null_json();
}

const Json& ObjectReader::object(std::string_view key) {
  const Json* found = member(key, "an object", is_object);
  return found ? *found : null_json();
}

const Json& ObjectReader::value(std::string_view key) {
  const Json* found = member(key, "present", is_anything);
  return found ? *found : null_json();
}

shell::Status ObjectReader::finish() const {
  // A value that is not an object left an error in the constructor, so object_ is not null past
  // this line.
  if (error_) return std::unexpected(*error_);
  for (const auto& [key, ignored] : object_->items()) {
    if (std::find(read_.begin(), read_.end(), key) == read_.end()) {
      return shell::fail(where_ + ": unknown setting \"" + key + "\"");
    }
  }
  return {};
}

}  // namespace shell
