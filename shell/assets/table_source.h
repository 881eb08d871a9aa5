// The C++ source of the embedded page table.
#pragma once

#include <string>

#include "shell/assets/page_reader.h"

namespace shell {

/// A translation unit that defines `shell::embedded_page_assets()` (asset_table.h) over
/// `page`. The same contents always give the same text.
std::string render_table_source(const PageContents& page);

}  // namespace shell
