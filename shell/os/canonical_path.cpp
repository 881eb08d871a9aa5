#include "shell/os/canonical_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <memory>

#include "shell/core/os_error.h"
#include "shell/core/path.h"

namespace shell {
namespace {

// The kernel's own limit (MAXSYMLINKS), so a chain the kernel would walk is walked here too.
constexpr int kMaxSymlinkHops = 40;

// The names of a path (shell/core/path.h), without the root: where a walk starts is decided
// apart, by whether the text is absolute.
std::vector<std::string> names_of(std::string_view path) {
  std::vector<std::string> names;
  for (std::string_view part : path_components(path)) {
    if (part != "/") names.emplace_back(part);
  }
  return names;
}

Result<std::string> read_link(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return os_error(errno);
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);  // possibly truncated: try again with more room
  }
}

// Walks the components from "/" the way the kernel's path lookup does, replacing each link by
// its target. Only link targets can bring ".." in; below a component that could not be looked
// up nothing can be resolved any more, so the rest is taken as written and the operation on it
// will fail the same way the lookup did.
Result<std::string> resolve(std::vector<std::string> components) {
  std::deque<std::string> pending(std::make_move_iterator(components.begin()),
                                  std::make_move_iterator(components.end()));
  std::string resolved;  // empty stands for "/"
  int hops = 0;
  int lookup_errno = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // "missing/.." is not the folder itself for the kernel: it fails on "missing".
      if (lookup_errno != 0) return os_error(lookup_errno);
      std::size_t slash = resolved.rfind('/');
      resolved.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    std::string candidate = resolved + "/" + part;
    if (lookup_errno != 0) {
      resolved = std::move(candidate);
      continue;
    }
    struct stat info{};
    if (::lstat(candidate.c_str(), &info) != 0) {
      lookup_errno = errno;
      resolved = std::move(candidate);
      continue;
    }
    if (!S_ISLNK(info.st_mode)) {
      resolved = std::move(candidate);
      continue;
    }
    if (++hops > kMaxSymlinkHops) return os_error(ELOOP);
    auto target = read_link(candidate);
    if (!target) return std::unexpected(target.error());
    if (target->empty()) return os_error(ENOENT);
    if ((*target)[0] == '/') resolved.clear();
    std::vector<std::string> target_parts = names_of(*target);
    pending.insert(pending.begin(), std::make_move_iterator(target_parts.begin()),
                   std::make_move_iterator(target_parts.end()));
  }
  return resolved.empty() ? std::string("/") : resolved;
}

}  // namespace

Result<std::string> canonicalize(std::string_view path, FinalComponent mode) {
  if (path.empty() || path.front() != '/') return fail("path is not absolute");
  // A NUL would end the text the system sees before the text that was checked ends.
  if (path.find('\0') != std::string_view::npos) return fail("path contains a NUL character");
  std::vector<std::string> components = names_of(path);
  for (const std::string& part : components) {
    if (part == "..") return fail("path traversal is not allowed");
  }
  if (mode == FinalComponent::Follow || components.empty()) return resolve(std::move(components));

  std::string last = std::move(components.back());
  components.pop_back();
  auto parent = resolve(std::move(components));
  if (!parent) return parent;
  if (*parent != "/") parent->push_back('/');
  return *parent + last;
}

std::optional<std::string> existing_canonical(std::string_view path) {
  if (!is_absolute_path(path) || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::string text(path);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(text.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::string canonical_or_given(std::string_view text) { return existing_canonical(text).value_or(std::string(text)); }

}  // namespace shell
