// The one JSON library of the native side.
#pragma once

#include <nlohmann/json.hpp>

namespace shell {
using Json = nlohmann::json;

/// A JSON value whose objects keep their keys in the order they were written, for the few
/// records the page is promised field by field. Everything else stays on Json: its objects are
/// sorted maps, where this one finds a key by walking all of them.
using OrderedJson = nlohmann::ordered_json;
}  // namespace shell
