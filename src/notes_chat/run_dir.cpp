#include "src/notes_chat/run_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "shell/core/error.h"
#include "src/notes_chat/command.h"

namespace tessaro {
namespace {

constexpr const char* kRunFolderName = "corvela-editor-tessaro";

struct RunFolderBase {
  shell::UniqueFd folder;
  std::string path;
};

// The user's runtime folder first (private by definition), then the temporary folder.
std::vector<std::string> base_roots(const Environment& environment) {
  auto absolute = [&](const char* name) -> const std::string* {
    const std::string* value = environment.find(name);
    return value && !value->empty() && value->front() == '/' ? value : nullptr;
  };
  std::vector<std::string> roots;
  if (const std::string* runtime = absolute("XDG_RUNTIME_DIR")) roots.push_back(*runtime);
  const std::string* temporary = absolute("TMPDIR");
  roots.push_back(temporary ? *temporary : std::string("/tmp"));
  return roots;
}

std::vector<std::string> entry_names(int folder) {
  std::vector<std::string> names;
  int listing = ::dup(folder);
  if (listing < 0) return names;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return names;
  }
  ::rewinddir(dir);
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

// Removes `name` inside the open folder `parent` with everything below it, never following
// a symbolic link (a link is removed as the link).
void remove_tree_at(int parent, const std::string& name) {
  // O_NOFOLLOW: a link in the folder's place is not descended into, only unlinked below.
  int opened = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened >= 0) {
    shell::UniqueFd folder(opened);
    for (const auto& entry : entry_names(folder.get())) {
      if (::unlinkat(folder.get(), entry.c_str(), 0) == 0) continue;
      if (errno == EISDIR || errno == EPERM) remove_tree_at(folder.get(), entry);
    }
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    return;
  }
  ::unlinkat(parent, name.c_str(), 0);
}

// The folder that holds the run folders, open, and its path (see make_chat_run_dir).
shell::Result<RunFolderBase> open_run_folder_base(const Environment& environment) {
  // A runtime folder that is named but missing (a session without one) falls back to the
  // temporary folder; once a folder is open, its checks decide.
  std::string root;
  shell::UniqueFd root_folder;
  for (const auto& candidate : base_roots(environment)) {
    int root_fd = ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) continue;
    root = candidate;
    root_folder.reset(root_fd);
    break;
  }
  if (!root_folder) return shell::fail("no folder for the run folders", errno);
  if (::mkdirat(root_folder.get(), kRunFolderName, 0700) != 0 && errno != EEXIST) {
    return shell::fail("cannot make the run folders' folder", errno);
  }
  // A shared temporary folder lets anyone make this name first: only a real folder of this
  // user is used, never a link or another user's folder.
  int opened = ::openat(root_folder.get(), kRunFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) return shell::fail("the run folders' folder is not a folder", errno);
  shell::UniqueFd base(opened);
  struct stat info{};
  if (::fstat(base.get(), &info) != 0) return shell::fail("cannot read the run folders' folder", errno);
  if (info.st_uid != ::geteuid()) return shell::fail("the run folders' folder belongs to another user");
  if ((info.st_mode & 077) != 0 && ::fchmod(base.get(), 0700) != 0) {
    return shell::fail("cannot make the run folders' folder private", errno);
  }
  std::string path = root;
  if (!path.ends_with('/')) path += '/';
  path += kRunFolderName;
  return RunFolderBase{std::move(base), std::move(path)};
}

}  // namespace

ChatRunDir::ChatRunDir(shell::UniqueFd base, std::string name, std::string path)
    : base_(std::move(base)), name_(std::move(name)), path_(std::move(path)) {}

ChatRunDir::~ChatRunDir() { remove_tree_at(base_.get(), name_); }

std::expected<std::unique_ptr<ChatRunDir>, std::string> make_chat_run_dir(std::atomic<std::uint64_t>& counter,
                                                                          const Environment& environment) {
  std::uint64_t n = counter.fetch_add(1);
  auto base = open_run_folder_base(environment);
  if (!base) return std::unexpected(CHAT_FAILED_TEXT);
  std::string name = std::to_string(::getpid()) + "-" + std::to_string(n);
  // Exclusive: a folder of that name left by an earlier program with the same process id is
  // not taken over with whatever it holds.
  if (::mkdirat(base->folder.get(), name.c_str(), 0700) != 0) return std::unexpected(CHAT_FAILED_TEXT);
  std::string path = base->path + "/" + name;
  return std::make_unique<ChatRunDir>(std::move(base->folder), std::move(name), std::move(path));
}

}  // namespace tessaro
