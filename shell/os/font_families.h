// Which font families a lookup by name finds on this computer. A family that a font stack names
// but the computer lacks still costs the web engine a fontconfig match for every size and weight
// it draws, so the page is told which of its families are absent and leaves them out.
#pragma once

#include <fontconfig/fontconfig.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// The families of `names` that a lookup by name does not find, in the order given. A family is
/// found the way the web engine finds one: fontconfig, with the user's configuration applied,
/// matches it to a scalable font of that very family (ASCII case aside) or of a family that the
/// configuration binds strongly to it; any other answer is a substitute, which the engine refuses
/// and which falls through to the next family of the stack. `config` null is fontconfig's current
/// configuration.
std::vector<std::string> missing_font_families(std::span<const std::string_view> names, FcConfig* config = nullptr);

}  // namespace shell
