/*
 * Creates a folder path from the top down by recursion: each call that meets ENOENT first has the
 * parent made, then makes its own level. The recursion stops at the first ancestor that exists, or
 * at a path that is its own parent.
 */
#include "shell/os/private_folder.h"

#include <sys/stat.h>

#include <cerrno>

#include "shell/core/os_error.h"

namespace shell {
namespace {

// "/a/b//" gives "/a". A path without a parent, such as "/", comes back unchanged, which the
// caller takes as the end.
std::string parent_of(const std::string& path) {
  auto slash = path.find_last_not_of('/');
  slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
  if (slash == std::string::npos) return path;
  while (slash > 0 && path[slash - 1] == '/') --slash;
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

Status make_private_folder(const std::string& folder) {
  struct stat info{};
  if (::stat(folder.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? Status{} : fail("not a folder: " + folder, ENOTDIR);
  }
  if (errno != ENOENT) return os_error(folder, errno);
  if (std::string parent = parent_of(folder); parent != folder) {
    if (auto made = make_private_folder(parent); !made) return made;
  }
  // EEXIST: another process made it meanwhile, with a mode that is its business.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_error("making " + folder, errno);
  return {};
}

}  // namespace shell
