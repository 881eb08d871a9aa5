#include "shell/updater/download_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "shell/core/os_error.h"
#include "shell/os/canonical_path.h"
#include "shell/os/known_folders.h"

namespace shell::updater {
namespace {

Status make_private_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return {};
  int err = errno;
  return os_error("could not make the folder " + path, err);
}

}  // namespace

Result<std::string> cache_home() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache);
  auto home = home_folder();
  if (!home) return std::unexpected(home.error());
  return *home + "/.cache";
}

Result<std::unique_ptr<DownloadFolder>> DownloadFolder::create(const std::string& parent) {
  std::filesystem::path chain(parent);
  // Each missing level is made private; existing ones keep their modes.
  std::filesystem::path partial;
  for (const auto& part : chain) {
    partial /= part;
    if (partial == partial.root_path()) continue;
    if (auto made = make_private_folder(partial.string()); !made) return std::unexpected(made.error());
  }
  std::string pattern = parent + "/update-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    int err = errno;
    return os_error("could not make a download folder in " + parent, err);
  }
  // Kept in canonical form: the file inside is then reached by opening exactly this text,
  // which fails should any folder on the way be swapped for a link later.
  std::string canonical = existing_canonical(pattern).value_or(pattern);
  return std::unique_ptr<DownloadFolder>(new DownloadFolder(std::move(canonical)));
}

DownloadFolder::~DownloadFolder() {
  // Only what this program put there; nothing is followed through a link.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace shell::updater
