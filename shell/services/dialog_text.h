// What a native message dialog shows of a page's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

/// How many characters a message dialog shows; a longer text would freeze the program while
/// the dialog lays it out, and nobody reads it anyway.
inline constexpr std::size_t kShownDialogCharacters = 4'000;

/// Said after a text that was cut.
inline constexpr std::string_view kCutTextNotice = "… (texto recortado)";

/// The text as a dialog shows it: whole, or its first kShownDialogCharacters characters and the notice.
std::string shown_dialog_text(std::string_view text);

}  // namespace shell
