// The scripts the shell places in its page before the page's own code runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/core/json.h"

namespace shell {

class InvokeKey;

/// Name of the script message handler the bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "tessaro";

/// Defines the frozen global `__TESSARO_INTERNALS__`: the window's label, `invoke`, `listen`.
std::string bridge_script(const InvokeKey& key, std::string_view window_label);

/// Replaces `alert` (a native message, not waited for) and `confirm` (a native question whose
/// answer the caller awaits).
std::string dialog_script();

/// Sends the user's clicks (trusted events only) on links to http, https, mailto and tel
/// addresses that ask for a new window (target "_blank", or Ctrl/Shift held) to the system handler.
std::string link_opener_script();

/// Defines the frozen global `__TESSARO_MISSING_FONTS__`: the font families, as the page's font
/// stacks name them, that this computer does not have.
std::string missing_fonts_script(const std::vector<std::string>& families);

/// A script that delivers an event to the page's listeners.
std::string emit_script(std::string_view event, const Json& payload);

/// A script that delivers the close request and answers whether the page handles it.
std::string close_request_script();

/// Event names the shell itself sends to a page.
inline constexpr std::string_view kFocusChangedEvent = "tessaro://focus-changed";
inline constexpr std::string_view kCloseRequestedEvent = "tessaro://close-requested";
inline constexpr std::string_view kDestroyedEvent = "tessaro://destroyed";
/// The caret stopped blinking (see shell/host/caret_rest.h); carries nothing.
inline constexpr std::string_view kCaretRestedEvent = "tessaro://caret-rested";

}  // namespace shell
