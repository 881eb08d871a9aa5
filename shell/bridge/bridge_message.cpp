#include "shell/bridge/bridge_message.h"

#include <utility>

#include "shell/core/json_tree.h"
#include "shell/core/text_cut.h"
#include "shell/core/utf8.h"

namespace shell {
namespace {

constexpr std::string_view kMalformed = "malformed bridge message";

// Builds the message from the parser's events. Nothing recursive touches the text (see JsonTree),
// and this builder stops at the depth limit, so a hostile page cannot exhaust the main thread's
// stack with a deeply nested argument either (serialising a value back into a script is
// recursive). It also knows which argument it is reading, so errors can name it.
class MessageBuilder {
 public:
  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
  bool string(Json::string_t& value) {
    if (tree_.depth() == 1 && field_ == "cmd") command_ = value;
    return put(std::move(value));
  }
  bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool key(Json::string_t& name) {
    if (tree_.depth() == 1) field_ = name;
    if (in_arguments() && tree_.depth() == 2) argument_ = name;
    if (tree_.holds_key(name)) {
      return refuse(in_arguments() ? "duplicate field `" + echoed(name) + "`" : "duplicate key");
    }
    tree_.set_key(std::move(name));
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const Json::exception& failure) {
    std::string_view reason = failure.what();
    // The lexer's own text repeats what it read; only the kind of fault is kept.
    if (reason.find("surrogate") != std::string_view::npos) return refuse("a lone surrogate is not valid text");
    if (reason.find("ill-formed UTF-8") != std::string_view::npos) return refuse("ill-formed UTF-8 is not valid text");
    error_ = std::string(kMalformed);
    return false;
  }

  Json take_document() { return tree_.take_document(); }
  const std::string& error() const { return error_; }

 private:
  bool in_arguments() const { return tree_.depth() >= 2 && field_ == "args"; }

  // An error about the argument being read names it and the command; any other is the
  // message's own.
  bool refuse(const std::string& reason) {
    if (in_arguments() && !argument_.empty() && !command_.empty()) {
      error_ = "invalid args `" + echoed(argument_) + "` for command `" + echoed(command_) + "`: " + reason;
    } else {
      error_ = std::string(kMalformed) + ": " + reason;
    }
    return false;
  }

  // A value that ends at the level of the envelope or of the argument object ends the field or
  // the argument being read.
  void value_done() {
    if (tree_.depth() == 1) field_.clear();
    if (tree_.depth() == 2 && field_ == "args") argument_.clear();
  }

  bool put(Json value) {
    tree_.add(std::move(value));
    value_done();
    return true;
  }
  bool open(Json container) {
    // The envelope and the argument object are the first two levels.
    if (tree_.depth() >= kMaxArgumentDepth + 2) {
      return refuse("nested deeper than " + std::to_string(kMaxArgumentDepth) + " levels");
    }
    tree_.open(std::move(container));
    return true;
  }
  bool close() {
    tree_.close();
    value_done();
    return true;
  }

  JsonTree tree_;
  std::string field_;     // the envelope's key being read
  std::string argument_;  // the argument being read, inside "args"
  std::string command_;
  std::string error_;
};

}  // namespace

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  MessageBuilder builder;
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    return fail(builder.error().empty() ? std::string(kMalformed) : builder.error());
  }
  Json parsed = builder.take_document();
  if (!parsed.is_object()) return fail(std::string(kMalformed));
  auto key = parsed.find("key");
  auto cmd = parsed.find("cmd");
  if (key == parsed.end() || !key->is_string()) return fail("bridge message without key");
  if (cmd == parsed.end() || !cmd->is_string()) return fail("bridge message without command");
  BridgeMessage message{key->get<std::string>(), cmd->get<std::string>(), Json::object()};
  if (auto args = parsed.find("args"); args != parsed.end() && !args->is_null()) {
    if (!args->is_object()) return fail("command arguments must be an object");
    message.args = std::move(*args);
  }
  return message;
}

std::string encode_reply(CommandReply reply) {
  if (reply.ok && !reply.ordered.is_null()) {
    OrderedJson envelope = OrderedJson::object();
    envelope["ok"] = std::move(reply.ordered);
    return envelope.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  }
  bool ascii_only = false;
  if (reply.ok && reply.value.is_string()) {
    auto& text = reply.value.get_ref<std::string&>();
    if (is_ascii(text)) {
      std::string marked;
      marked.reserve(text.size() + 1);
      marked.push_back(kTextReplyMark);
      marked.append(text);
      return marked;
    }
    // Escaped where the handler answers (a worker, for a file): the reply becomes a script value
    // on the main thread, where ASCII is copied but anything else is decoded, which held every
    // other reply, and the page's next command, behind a long note.
    ascii_only = is_valid_utf8(text);
  }
  Json envelope = Json::object();
  envelope[reply.ok ? "ok" : "err"] = std::move(reply.value);
  // Replacement of invalid UTF-8 keeps a reply deliverable whatever a handler produced.
  return envelope.dump(-1, ' ', ascii_only, Json::error_handler_t::replace);
}

bool address_has_origin(std::string_view address, std::string_view origin) {
  if (!address.starts_with(origin)) return false;
  if (address.size() == origin.size()) return true;
  // "tessaro://localhost.evil/" must not pass for "tessaro://localhost".
  char next = address[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace shell
