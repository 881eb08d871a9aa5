/*
 * Parses the page's accent text into colour components, and lets the native command accept or
 * refuse the text by whether that parse succeeds.
 */
#include "src/accent/acento_nativo.h"

#include <algorithm>
#ifdef TESSARO_TEST_HOOKS
#include <cstdio>
#endif

namespace tessaro {
namespace {

// Answers 0 to 15, or -1 for any other character; `parse_accent` rules out -1 before it does
// arithmetic on the values.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<AccentColour> parse_accent(std::string_view text) {
  if (!text.starts_with('#')) return std::nullopt;
  std::string_view digits = text.substr(1);
  // Every character is checked before the length, so "#ggg" and "#12345g" fail alike.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; })) return std::nullopt;
  // Two digits make one byte, scaled so that 255 is 1.0. The short form doubles each digit: in
  // "#f80" the 8 becomes 8 * 16 + 8 = 136, about 0.533, the same as in "#ff8800".
  auto component = [](int high, int low) { return static_cast<double>(high * 16 + low) / 255.0; };
  if (digits.size() == 3) {
    int r = hex_value(digits[0]), g = hex_value(digits[1]), b = hex_value(digits[2]);
    return AccentColour{component(r, r), component(g, g), component(b, b)};
  }
  if (digits.size() == 6) {
    return AccentColour{component(hex_value(digits[0]), hex_value(digits[1])),
                        component(hex_value(digits[2]), hex_value(digits[3])),
                        component(hex_value(digits[4]), hex_value(digits[5]))};
  }
  // Reached by valid digits in an unsupported number, such as 4 or 8, and by a lone "#", whose
  // empty rest passes the digit check.
  return std::nullopt;
}

std::expected<void, std::string> editor_native_accent(std::string_view accent) {
  std::optional<AccentColour> colour = parse_accent(accent);
  if (!colour) return std::unexpected(std::string("El acento no es un color."));
#ifdef TESSARO_TEST_HOOKS
  // The test build says what arrived, so end-to-end tests can see the page's accent reach here.
  std::fprintf(stderr, "editor_native_accent %.*s %.4f %.4f %.4f\n", static_cast<int>(accent.size()), accent.data(),
               colour->red, colour->green, colour->blue);
  std::fflush(stderr);
#endif
  return {};
}

}  // namespace tessaro
