#include "src/ai/environment.h"

#include <unistd.h>

#include <cstring>

#include "src/ai/text.h"

namespace tessaro {

Environment Environment::current() {
  Values values;
  for (char** entry = ::environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    // The first of two entries of one name is the one getenv() would answer.
    values.try_emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), equals + 1);
  }
  return Environment(std::move(values));
}

const std::string* Environment::find(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

const std::string* Environment::find_text(std::string_view name) const {
  const std::string* value = find(name);
  return value && is_valid_utf8(*value) ? value : nullptr;
}

}  // namespace tessaro
