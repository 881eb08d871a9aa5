// Media types of the files of the built page, chosen at build time by the generator.
#pragma once

#include <string_view>

namespace shell {

/// The media type a browser needs for a file with this name, by its extension (letter case
/// ignored); "application/octet-stream" for anything else. No charset parameter: the page's
/// HTML declares UTF-8 itself, module scripts are always read as UTF-8, and stylesheets
/// inherit the document's encoding.
std::string_view media_type_for(std::string_view file_name);

}  // namespace shell
