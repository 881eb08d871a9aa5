// Shortening texts that come from outside before they are shown or repeated back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

/// UTF-8 text cut to at most `max_characters` characters (code points), never inside one.
struct CutText {
  std::string text;
  bool cut = false;
};
CutText cut_to_characters(std::string_view text, std::size_t max_characters);

/// A value as an error text repeats it: whole when short, else its first 200 characters
/// followed by "…", so a huge input cannot make a huge error.
std::string echoed(std::string_view value);

}  // namespace shell
