// JSON read strictly, for records where a repeated key must be noticed (nlohmann keeps the
// last of two equal keys without a word, and skips a byte-order mark).
//
// The editor's shell has a strict reader too (shell/core/strict_json.h), which refuses a
// repeated key outright; this one names the repeated keys of the outer object instead, as the
// settings record needs. It stays here because the voice library is shared with the sibling
// voice product and must not depend on the editor's shell.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvela_voice_core {

struct StrictJson {
  nlohmann::json value;
  /// Keys of the outermost object that appear more than once (each named once).
  std::set<std::string> repeated_keys;
};

/// Exactly one JSON value with only blanks, tabs, line feeds and carriage returns around it
/// (RFC 8259); anything else, a byte-order mark included, is none.
std::optional<StrictJson> parse_strict_json(std::string_view text);

}  // namespace corvela_voice_core
