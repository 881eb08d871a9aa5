// The one JSON library of the native side.
#pragma once

#include <nlohmann/json.hpp>

namespace shell {
using Json = nlohmann::json;
}
