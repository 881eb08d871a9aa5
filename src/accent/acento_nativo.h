// The accent colour that the page hands to the native side.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

struct AccentColour {
  double red;
  double green;
  double blue;
};

/// Reads "#rgb" or "#rrggbb" (ASCII hexadecimal digits, either case) into components from 0 to 1.
std::optional<AccentColour> parse_accent(std::string_view text);

/// The command's work: a colour answers nothing (nothing is kept on this build), anything else
/// answers "El acento no es un color.".
std::expected<void, std::string> editor_native_accent(std::string_view accent);

}  // namespace tessaro
