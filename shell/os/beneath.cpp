/*
 * Opens files and folders with openat2, whose resolve flags have the kernel itself limit the links
 * a lookup may follow. hold_entry joins the pieces: relative_below splits the path as text,
 * open_folder_exactly opens the root, and open_beneath goes from there to the entry's parent. The
 * caller then works on one name in a folder already open.
 */
#include "shell/os/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "shell/core/os_error.h"

namespace shell {
namespace {

// glibc 2.36 has no wrapper for openat2.
int openat2_call(int base, const char* path, std::uint64_t flags, std::uint64_t mode, std::uint64_t resolve) {
  open_how how{};
  how.flags = flags;
  how.mode = mode;
  how.resolve = resolve;
  for (;;) {
    long fd = ::syscall(SYS_openat2, base, path, &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) return static_cast<int>(fd);
    // EAGAIN: a rename elsewhere raced the lookup; the kernel asks to try again.
  }
}

// Call it straight after the open, before anything else can change errno.
Result<UniqueFd> held(int fd) {
  if (fd < 0) return os_error(errno);
  return UniqueFd(fd);
}

}  // namespace

std::optional<std::string> relative_below(std::string_view root, std::string_view path) {
  if (path == root) return std::string();
  if (root == "/") {
    if (path.size() > 1 && path.front() == '/') return std::string(path.substr(1));
    return std::nullopt;
  }
  // The slash test keeps siblings out: below "/a", "/a/b" gives "b" but "/ab" gives none. The root
  // "/" is handled above because it already ends in its slash.
  if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/') {
    return std::string(path.substr(root.size() + 1));
  }
  return std::nullopt;
}

Result<UniqueFd> open_folder_exactly(const std::string& folder, bool path_only) {
  // A relative name would depend on the current directory.
  if (folder.empty() || folder.front() != '/') return os_error(EINVAL);
  std::uint64_t flags = O_DIRECTORY | O_CLOEXEC | (path_only ? O_PATH : O_RDONLY);
  return held(openat2_call(AT_FDCWD, folder.c_str(), flags, 0, RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS));
}

Result<UniqueFd> open_beneath(int base, std::string_view relative, int flags, bool follow_last, unsigned mode) {
  // openat2 fails on an empty path, so "." stands for the base itself.
  std::string text = relative.empty() ? std::string(".") : std::string(relative);
  std::uint64_t all = static_cast<std::uint64_t>(flags) | O_CLOEXEC;
  if (!follow_last) all |= O_NOFOLLOW;
  // The kernel refuses a mode without O_CREAT or O_TMPFILE.
  std::uint64_t with_mode = (flags & O_CREAT) != 0 ? mode : 0;
  return held(openat2_call(base, text.c_str(), all, with_mode, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS));
}

Result<HeldEntry> hold_entry(const std::string& root, const std::string& path) {
  auto relative = relative_below(root, path);
  if (!relative) return fail("not below its scope's root: " + path, EXDEV);
  // "/" has no parent and no last name, so it is held as itself.
  if (path == "/") {
    auto folder = open_folder_exactly("/", false);
    if (!folder) return std::unexpected(folder.error());
    return HeldEntry{std::move(*folder), "."};
  }
  std::size_t slash = path.rfind('/');
  std::string name = path.substr(slash + 1);
  if (relative->empty()) {
    // The root itself: its parent is outside the scope, so it is reached by its own text.
    auto folder = open_folder_exactly(slash == 0 ? std::string("/") : path.substr(0, slash), false);
    if (!folder) return std::unexpected(folder.error());
    return HeldEntry{std::move(*folder), std::move(name)};
  }
  auto base = open_folder_exactly(root);
  if (!base) return std::unexpected(base.error());
  std::size_t inner = relative->rfind('/');
  // For root "/srv" and path "/srv/a/b", the parent is "a" and the name "b". For "/srv/b" the
  // parent is empty, which opens the root again, this time readable, since base is only O_PATH.
  std::string parent = inner == std::string::npos ? std::string() : relative->substr(0, inner);
  auto folder = open_beneath(base->get(), parent, O_RDONLY | O_DIRECTORY);
  if (!folder) return std::unexpected(folder.error());
  return HeldEntry{std::move(*folder), std::move(name)};
}

}  // namespace shell
