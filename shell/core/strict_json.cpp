#include "shell/core/strict_json.h"

#include <string>
#include <utility>
#include <vector>

namespace shell {
namespace {

using shell::Json;

// Builds the document from the parser's events so that each key can be checked against the
// keys its object already has before it is stored.
class StrictDocumentBuilder {
 public:
  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
  bool string(Json::string_t& value) { return put(std::move(value)); }
  bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool key(Json::string_t& name) {
    if (open_.back()->contains(name)) {
      error_ = "duplicate key \"" + name + "\"";
      return false;
    }
    key_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const Json::exception& failure) {
    error_ = failure.what();
    return false;
  }

  Json take_document() { return std::move(document_); }
  const std::string& error() const { return error_; }

 private:
  // Where a new value goes: the document itself, the end of the open array, or the pending
  // key of the open object. Pointers into open containers stay valid because a container is
  // never changed while one of its children is still open.
  Json* place(Json value) {
    if (open_.empty()) {
      document_ = std::move(value);
      return &document_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json container) {
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json document_;
  std::vector<Json*> open_;
  std::string key_;
  std::string error_;
};

}  // namespace

shell::Result<shell::Json> parse_strict_json(std::string_view text, std::string_view what) {
  StrictDocumentBuilder builder;
  // Only the builder's own events can end the parse; the library reports syntax errors through
  // parse_error instead of throwing when a SAX handler is given.
  bool complete = Json::sax_parse(text.begin(), text.end(), &builder);
  if (!complete) {
    std::string reason = builder.error().empty() ? "incomplete document" : builder.error();
    return shell::fail(std::string(what) + ": " + reason);
  }
  return builder.take_document();
}

}  // namespace shell
