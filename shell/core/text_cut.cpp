#include "shell/core/text_cut.h"

namespace shell {
namespace {

// How many characters an error text repeats of a value it was given.
constexpr std::size_t kEchoedCharacters = 200;

// A byte that continues a UTF-8 sequence; every other byte starts a character. Ill-formed
// text is counted the same way, so a cut never lands inside a well-formed sequence.
bool continues_character(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

CutText cut_to_characters(std::string_view text, std::size_t max_characters) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (continues_character(static_cast<unsigned char>(text[at]))) continue;
    if (characters == max_characters) return {std::string(text.substr(0, at)), true};
    ++characters;
  }
  return {std::string(text), false};
}

std::string echoed(std::string_view value) {
  CutText shortened = cut_to_characters(value, kEchoedCharacters);
  if (shortened.cut) shortened.text += "…";
  return std::move(shortened.text);
}

}  // namespace shell
