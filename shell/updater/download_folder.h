// A folder of the process's own for one downloaded update.
#pragma once

#include <memory>
#include <string>

#include "shell/core/error.h"

namespace shell::updater {

/// The user's cache folder: $XDG_CACHE_HOME when it is absolute, else ~/.cache.
Result<std::string> cache_home();

/// Owns a folder made exclusively (mkdtemp: a fresh name, mode 0700) inside `parent`, which is
/// made first (mode 0700) when missing. The folder and whatever is in it go when the owner does.
class DownloadFolder {
 public:
  static Result<std::unique_ptr<DownloadFolder>> create(const std::string& parent);
  ~DownloadFolder();
  DownloadFolder(const DownloadFolder&) = delete;
  DownloadFolder& operator=(const DownloadFolder&) = delete;
  DownloadFolder(DownloadFolder&&) = delete;
  DownloadFolder& operator=(DownloadFolder&&) = delete;

  const std::string& path() const { return path_; }
  /// The one file the download goes to.
  std::string file() const { return path_ + "/update"; }

 private:
  explicit DownloadFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace shell::updater
