/*
 * Splits paths into components and compares, nests and shortens those lists instead of raw text,
 * so "/ab" does not count as inside "/a".
 */
#include "shell/core/path.h"

namespace shell {

bool is_absolute_path(std::string_view path) { return path.starts_with('/'); }

// The parts are views into `path`, whose text must outlive them. "/a//b/" gives "/", "a", "b": the
// empty pieces are dropped.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (is_absolute_path(path)) parts.emplace_back("/");
  std::size_t start = 0;
  // The last piece ends at size(), so start becomes size() + 1 and the loop stops.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    // "./a" and "a" differ only in a relative path's leading ".", which names where it starts.
    bool leading_dot = part == "." && start == 0;
    if (!part.empty() && (part != "." || leading_dot)) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

bool same_path(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

bool inside_or_same(std::string_view path, std::string_view folder) {
  auto inner = path_components(path);
  auto outer = path_components(folder);
  // Without the empty check, a folder with no components would contain every path.
  if (outer.empty() || outer.size() > inner.size()) return false;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    if (inner[i] != outer[i]) return false;
  }
  return true;
}

bool strictly_inside(std::string_view path, std::string_view folder) {
  return inside_or_same(path, folder) && path_components(path).size() > path_components(folder).size();
}

std::optional<std::string> parent_path(std::string_view path) {
  auto parts = path_components(path);
  if (parts.size() < 2) return std::nullopt;
  parts.pop_back();
  std::string parent;
  std::size_t first = 0;
  if (parts.front() == "/") {
    parent.push_back('/');
    first = 1;
  }
  for (std::size_t i = first; i < parts.size(); ++i) {
    // No separator before the first name, as the root already supplied one: "/a/b" gives "/a", not
    // "//a".
    if (i > first) parent.push_back('/');
    parent.append(parts[i]);
  }
  return parent;
}

}  // namespace shell
