// The managed state objects of the application, one per type, reachable from every handler.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

#include "shell/core/error.h"

namespace shell {

class StateRegistry {
 public:
  /// Registers the one object of type T. A second registration of the same type fails.
  template <class T>
  Status manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = states_.try_emplace(std::type_index(typeid(T)), std::any(std::move(state)));
    if (!inserted) return fail(std::string("state already managed: ") + typeid(T).name());
    return {};
  }

  /// The object of type T, or null when none was registered.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::any> states_;
};

}  // namespace shell
