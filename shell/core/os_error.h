// Failures of the operating system as values: the errno is kept, so that Error::describe()
// ends in "(os error N)", and the text is the system's own English one.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace shell {

/// The system's English text for an errno ("No such file or directory"), whatever locale GTK
/// has set; "Unknown error N" for a number the C library does not know.
std::string errno_text(int err);

/// A failure whose message is errno_text(err).
std::unexpected<Error> os_error(int err);

/// A failure "<what>: <errno_text(err)>". `what` is a view, so a text spelled in the call
/// allocates nothing that could touch errno before `err` is read.
std::unexpected<Error> os_error(std::string_view what, int err);

}  // namespace shell
