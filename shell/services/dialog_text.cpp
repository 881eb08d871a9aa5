#include "shell/services/dialog_text.h"

#include "shell/core/text_cut.h"

namespace shell {

std::string shown_dialog_text(std::string_view text) {
  CutText shown = cut_to_characters(text, kShownDialogCharacters);
  if (shown.cut) shown.text += kCutTextNotice;
  return std::move(shown.text);
}

}  // namespace shell
