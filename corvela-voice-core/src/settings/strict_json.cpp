/*
 * Parses the text twice: first as events, where KeyWatch notes repeated keys, then into a value.
 * The first pass is needed because the finished value no longer shows that a key was repeated. A
 * syntax error in either pass gives none.
 */
#include "settings/strict_json.h"

#include <cstddef>

namespace corvela_voice_core {
namespace {

// Watches the keys of the outermost object while the library checks the syntax.
class KeyWatch : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Returning true lets the parser go on; plain values do not matter to the watch.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    if (depth_ == 0) outer_is_object_ = true;
    ++depth_;
    return true;
  }
  bool key(string_t& key) override {
    // Depth 1 is the inside of the outermost container. In {"a":1,"b":{"a":2},"a":3} the inner "a"
    // is at depth 2 and is ignored, while the last one fails to insert and is recorded.
    if (depth_ == 1 && outer_is_object_ && !seen_.insert(key).second) repeated.insert(key);
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::set<std::string> repeated;

 private:
  std::size_t depth_ = 0;
  bool outer_is_object_ = false;
  std::set<std::string> seen_;
};

}  // namespace

std::optional<StrictJson> parse_strict_json(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  KeyWatch watch;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &watch)) return std::nullopt;
  // The last argument turns exceptions off, so a failure comes back as a discarded value.
  auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return StrictJson{std::move(value), std::move(watch.repeated)};
}

}  // namespace corvela_voice_core
