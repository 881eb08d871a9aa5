// The windows' icons, from the PNG images the configuration embeds.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "shell/core/error.h"

namespace shell {

/// The width and height of each PNG, decoded as the window icons are. Fails naming the first
/// image that does not decode.
Result<std::vector<std::pair<int, int>>> window_icon_sizes(const std::vector<std::string_view>& pngs);

/// Makes the images the icons of every window made from now on (the window manager picks the
/// size it shows). Call on the main thread once GTK is initialised.
Status set_window_icons(const std::vector<std::string_view>& pngs);

}  // namespace shell
