#include "shell/os/canonical_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace shell {
namespace {

// The kernel's own limit (MAXSYMLINKS), so a chain the kernel would walk is walked here too.
constexpr int kMaxSymlinkHops = 40;

std::unexpected<Error> os_failure(int err) {
  // strerrordesc_np is the English text whatever locale GTK has set, and needs no buffer.
  const char* text = ::strerrordesc_np(err);
  return fail(text != nullptr ? text : "Unknown error " + std::to_string(err), err);
}

// Components of a "/"-separated text, without empty ones and without ".".
std::vector<std::string> split_components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

Result<std::string> read_link(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return os_failure(errno);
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
      if (lookup_errno != 0) return os_failure(lookup_errno);
      std::size_t slash = resolved.rfind('/');
      resolved.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    std::string candidate = resolved + "/" + part;
    if (lookup_errno != 0) {
      resolved = std::move(candidate);
      continue;
    }
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
      lookup_errno = errno;
      resolved = std::move(candidate);
      continue;
    }
    if (!S_ISLNK(info.st_mode)) {
      resolved = std::move(candidate);
      continue;
    }
    if (++hops > kMaxSymlinkHops) return os_failure(ELOOP);
    auto target = read_link(candidate);
    if (!target) return std::unexpected(target.error());
    if (target->empty()) return os_failure(ENOENT);
    if ((*target)[0] == '/') resolved.clear();
    std::vector<std::string> target_parts = split_components(*target);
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
  std::vector<std::string> components = split_components(path);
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

bool same_components(std::string_view a, std::string_view b) {
  bool a_absolute = !a.empty() && a.front() == '/';
  bool b_absolute = !b.empty() && b.front() == '/';
  return a_absolute == b_absolute && split_components(a) == split_components(b);
}

}  // namespace shell
