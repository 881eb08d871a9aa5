// Folders that only the user may open: the program's data folder, which holds the login's
// secrets file, and the folders above it that the program has to make.
#pragma once

#include <string>

#include "shell/core/error.h"

namespace shell {

/// Makes the absolute `folder` and each missing folder above it with mode 0700 (less whatever the
/// umask takes away). A folder that already exists is left exactly as it is, mode included: it is
/// the user's, and may be shared on purpose. Fails on an entry in the way that is not a folder,
/// naming it, and on a failing mkdir, keeping its errno; what was made before the failure stays.
Status make_private_folder(const std::string& folder);

}  // namespace shell
