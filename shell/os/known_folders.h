// The user's folders the program needs by name: home, application data, Desktop. The rules are
// pure functions of their inputs; the functions without "from" read the environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace shell {

/// $HOME when it is an absolute path, else the home folder of the password database.
Result<std::string> home_folder();

/// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share (XDG Base Directory).
Result<std::string> data_home();

/// The XDG Desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs (in $XDG_CONFIG_HOME, else
/// ~/.config), else ~/Desktop.
Result<std::string> desktop_folder();

/// The program's own data folder, data_home()/identifier. Refuses an identifier that is empty,
/// holds "/" or is "." or "..", since it must name exactly one folder below data_home().
Result<std::string> app_data_folder(std::string_view identifier);

/// An XDG variable that names a folder (XDG_DATA_HOME, XDG_CONFIG_HOME): its value when that is
/// absolute (the XDG base-directory rules ignore a relative one), else home + "/" + fallback.
std::string xdg_folder_from(std::optional<std::string_view> value, std::string_view home, std::string_view fallback);

/// The folder that `key` (for instance "XDG_DESKTOP_DIR") is set to in the text of a
/// user-dirs.dirs file: lines KEY="$HOME/sub" or KEY="/absolute" with backslash escapes inside
/// the quotes; "#" starts a comment line; the last valid line wins. None when no line sets it.
std::optional<std::string> user_dir_from(std::string_view user_dirs_text, std::string_view key, std::string_view home);

}  // namespace shell
