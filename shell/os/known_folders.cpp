/*
 * Derives absolute folder paths from environment variables, the password database and the text of
 * user-dirs.dirs, without creating a folder or checking that one exists. The home folder comes
 * first: the data and Desktop lookups ask for it before they read their own variable, and return
 * its error if it is unknown. Paths lose their trailing slashes except for "/" itself, so code
 * that appends a name first turns "/" into an empty string. Nothing is cached, so a changed
 * variable counts at the next call.
 */
#include "shell/os/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace shell {
namespace {

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // The view points into the environment's own storage, so it must be copied before the variable
  // is changed.
  return std::string_view(value);
}

// "/home/ann//" becomes "/home/ann"; the size check keeps "/" from becoming empty.
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string_view trim_leading_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The value of one line KEY="..." when the line sets `key` in one of the two forms the format
// allows; anything else on the line is not a setting of `key`.
std::optional<std::string> parse_user_dir_line(std::string_view line, std::string_view key, std::string_view home) {
  line = trim_leading_blanks(line);
  // This matches a prefix only: a longer key such as XDG_DESKTOP_DIRS passes here and is turned
  // away by the test for "=" below.
  if (!line.starts_with(key)) return std::nullopt;
  line = trim_leading_blanks(line.substr(key.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = trim_leading_blanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string folder;
  if (line.starts_with("$HOME")) {
    std::string_view rest = line.substr(5);
    if (!rest.starts_with('/') && !rest.starts_with('"')) return std::nullopt;  // $HOMEX is no $HOME
    // With home "/" the prefix is empty, so "$HOME/Desktop" gives "/Desktop" and not "//Desktop".
    folder = home == "/" ? std::string_view() : home;
    line = rest;
  } else if (!line.starts_with('/')) {
    return std::nullopt;
  }
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      closed = true;
      break;
    }
    // The character after a backslash is taken as it is, so an escaped quote does not end the
    // value.
    if (c == '\\' && i + 1 < line.size()) c = line[++i];
    folder.push_back(c);
  }
  if (!closed) return std::nullopt;
  // Reached by "$HOME" alone when home is "/".
  if (folder.empty()) return std::string("/");
  return without_trailing_slashes(std::move(folder));
}

Result<std::string> read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

Result<std::string> home_folder() {
  auto home = environment("HOME");
  if (home && home->starts_with('/')) return without_trailing_slashes(std::string(*home));

  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int err = 0;
  // ERANGE means the buffer is too small for the entry, so it doubles until the entry fits. The
  // strings of the entry lie in this buffer, which must therefore outlive every use of found.
  while ((err = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  // A user without an entry gives a null found with err 0, so the error then carries code 0.
  if (err != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return fail("the home folder is unknown", err);
  }
  return without_trailing_slashes(found->pw_dir);
}

Result<std::string> data_home() {
  auto home = home_folder();
  if (!home) return home;
  return xdg_folder_from(environment("XDG_DATA_HOME"), *home, ".local/share");
}

Result<std::string> desktop_folder() {
  auto home = home_folder();
  if (!home) return home;
  std::string config = xdg_folder_from(environment("XDG_CONFIG_HOME"), *home, ".config");
  // An unreadable file counts like one without the key: both end at the Desktop folder below home.
  if (auto text = read_text(config + "/user-dirs.dirs")) {
    if (auto desktop = user_dir_from(*text, "XDG_DESKTOP_DIR", *home)) return *desktop;
  }
  return (*home == "/" ? std::string() : *home) + "/Desktop";
}

Result<std::string> app_data_folder(std::string_view identifier) {
  if (identifier.empty() || identifier == "." || identifier == ".." || identifier.find('/') != std::string_view::npos) {
    return fail("invalid application identifier: " + std::string(identifier));
  }
  auto data = data_home();
  if (!data) return data;
  return (*data == "/" ? std::string() : *data) + "/" + std::string(identifier);
}

std::string xdg_folder_from(std::optional<std::string_view> value, std::string_view home, std::string_view fallback) {
  if (value && value->starts_with('/')) return without_trailing_slashes(std::string(*value));
  std::string base = home == "/" ? std::string() : std::string(home);
  return base + "/" + std::string(fallback);
}

std::optional<std::string> user_dir_from(std::string_view user_dirs_text, std::string_view key, std::string_view home) {
  std::optional<std::string> folder;
  std::size_t start = 0;
  while (start < user_dirs_text.size()) {
    std::size_t end = user_dirs_text.find('\n', start);
    if (end == std::string_view::npos) end = user_dirs_text.size();
    std::string_view line = user_dirs_text.substr(start, end - start);
    if (!trim_leading_blanks(line).starts_with('#')) {
      // A malformed line yields no value and so leaves an earlier valid setting in place.
      if (auto value = parse_user_dir_line(line, key, home)) folder = std::move(value);
    }
    start = end + 1;
  }
  return folder;
}

}  // namespace shell
