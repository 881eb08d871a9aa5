#include "shell/core/strict_json.h"

#include <string>
#include <utility>

#include "shell/core/json_tree.h"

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
    if (tree_.holds_key(name)) {
      error_ = "duplicate key \"" + name + "\"";
      return false;
    }
    tree_.set_key(std::move(name));
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const Json::exception& failure) {
    error_ = failure.what();
    return false;
  }

  Json take_document() { return tree_.take_document(); }
  const std::string& error() const { return error_; }

 private:
  bool put(Json value) {
    tree_.add(std::move(value));
    return true;
  }
  bool open(Json container) {
    tree_.open(std::move(container));
    return true;
  }
  bool close() {
    tree_.close();
    return true;
  }

  JsonTree tree_;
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
