/*
 * Finds a provider tool by listing folders from the given environment, followed by fixed system
 * ones, and taking the first that holds a regular file of that name. Order decides the result, so
 * a PATH entry wins over the home and system folders.
 */
#include "src/ai/cli_lookup.h"

#include <sys/stat.h>

#include <algorithm>

#include "shell/core/path.h"

namespace tessaro {
namespace {

constexpr std::string_view kHomeFolders[] = {".npm-global/bin", ".local/bin", "bin", ".codex/bin"};
constexpr std::string_view kSystemFolders[] = {"/usr/local/bin", "/usr/bin", "/bin"};

std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

bool is_file(const std::string& path) {
  struct stat info{};
  // stat() follows links, so a link to a file counts, while a dangling link or a folder does not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> tool_search_folders(const Environment& environment) {
  std::vector<std::string> folders;
  if (const std::string* path = environment.find("PATH")) {
    std::string_view rest = *path;
    for (;;) {
      std::size_t colon = rest.find(':');
      // Without a colon, `substr` takes the whole rest, so the last entry is handled before the
      // loop ends. "/a::b:/c" yields "/a", "", "b" and "/c", of which "/a" and "/c" are kept.
      std::string_view entry = rest.substr(0, colon);
      if (shell::is_absolute_path(entry)) folders.emplace_back(entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // A missing or relative HOME adds no folders.
  if (const std::string* home = environment.find("HOME"); home && shell::is_absolute_path(*home)) {
    for (auto folder : kHomeFolders) folders.push_back(join(*home, folder));
  }
  for (auto folder : kSystemFolders) folders.emplace_back(folder);
  return folders;
}

std::optional<std::string> find_cli(std::string_view name, const Environment& environment) {
  std::vector<std::string> candidates;
  // Holds the component lists of the candidates kept so far. With "/usr/bin" in PATH, the later
  // system entry repeats it and is dropped, so the file is not tested twice.
  std::vector<std::vector<std::string>> seen;
  for (const auto& folder : tool_search_folders(environment)) {
    std::string candidate = join(folder, name);
    auto parts = shell::path_components(candidate);
    std::vector<std::string> components(parts.begin(), parts.end());
    // The first occurrence keeps its place; a later spelling of the same path is dropped.
    if (std::find(seen.begin(), seen.end(), components) != seen.end()) continue;
    seen.push_back(std::move(components));
    candidates.push_back(std::move(candidate));
  }
  for (const auto& candidate : candidates) {
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tessaro
