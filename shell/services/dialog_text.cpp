#include "shell/services/dialog_text.h"

#include <cstddef>

#include "shell/core/text_cut.h"

namespace shell {
namespace {

// How many characters a message dialog shows; a longer text would freeze the program while
// the dialog lays it out, and nobody reads it anyway.
constexpr std::size_t kShownDialogCharacters = 4'000;

// Said after a text that was cut.
constexpr std::string_view kCutTextNotice = "… (texto recortado)";

}  // namespace

std::string shown_dialog_text(std::string_view text) {
  CutText shown = cut_to_characters(text, kShownDialogCharacters);
  if (shown.cut) shown.text += kCutTextNotice;
  return std::move(shown.text);
}

}  // namespace shell
