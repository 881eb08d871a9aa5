// Assembling a JSON document from the library's parser events, for readers that check each key
// or level as it arrives.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "shell/core/json.h"

namespace shell {

/// The document a SAX handler is building. Nothing here recurses: the library's parser keeps its
/// own stack and the tree keeps the open containers in a vector, so a deeply nested text cannot
/// exhaust the thread's stack while it is read.
class JsonTree {
 public:
  /// A scalar where the next value goes.
  void add(Json value) { place(std::move(value)); }
  /// An object or an array where the next value goes; values go into it until `close`.
  void open(Json container) { open_.push_back(place(std::move(container))); }
  void close() { open_.pop_back(); }

  /// How many containers are open: 0 outside the document, 1 inside its outermost one.
  std::size_t depth() const { return open_.size(); }
  /// Whether the innermost open object already holds `name`.
  bool holds_key(const std::string& name) const { return open_.back()->contains(name); }
  /// The key the next value of the innermost open object goes under.
  void set_key(std::string name) { key_ = std::move(name); }

  Json take_document() { return std::move(document_); }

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

  Json document_;
  std::vector<Json*> open_;
  std::string key_;
};

}  // namespace shell
