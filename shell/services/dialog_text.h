// What a native message dialog shows of a page's text.
#pragma once

#include <string>
#include <string_view>

namespace shell {

/// The text as a dialog shows it: whole, or its first 4,000 characters and "… (texto recortado)".
std::string shown_dialog_text(std::string_view text);

}  // namespace shell
