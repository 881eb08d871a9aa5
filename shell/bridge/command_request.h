// One page command as the bridge hands it to a handler, and its one reply.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "shell/core/json.h"

namespace shell {

class AppHandle;

/// What goes back to the page's pending call: a value, or an error value (always a text here).
/// A record whose keys the page reads in a set order travels in `ordered` instead, with `value`
/// null: turning every other answer into an OrderedJson would copy it whole (a long listing).
struct CommandReply {
  bool ok = true;
  Json value;
  OrderedJson ordered;

  static CommandReply success(Json value = nullptr) { return {true, std::move(value), nullptr}; }
  static CommandReply in_order(OrderedJson record) { return {true, nullptr, std::move(record)}; }
  static CommandReply error(std::string text) { return {false, Json(std::move(text)), nullptr}; }
};

/// A one-shot channel back to the page. Safe to call from any thread; only the first
/// reply is delivered, later ones are dropped.
class Replier {
 public:
  using Sink = std::function<void(CommandReply)>;

  Replier() = default;
  explicit Replier(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

  void send(CommandReply reply) const {
    if (!state_ || state_->sent.exchange(true)) return;
    state_->sink(std::move(reply));
  }
  bool sent() const { return state_ && state_->sent.load(); }

 private:
  struct State {
    explicit State(Sink s) : sink(std::move(s)) {}
    // A request dropped without an answer must not leave the page's call pending forever.
    ~State() {
      if (!sent.exchange(true)) sink(CommandReply::error("the command ended without a reply"));
    }
    Sink sink;
    std::atomic<bool> sent{false};
  };
  std::shared_ptr<State> state_;
};

/// A page command: its name, its JSON arguments (an object, empty when none were sent),
/// the label of the window whose page sent it, the application and the replier.
struct CommandRequest {
  std::string name;
  Json args = Json::object();
  std::string window;
  AppHandle* app = nullptr;
  Replier reply;
};

}  // namespace shell
