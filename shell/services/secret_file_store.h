// The secrets in one file that only the user may read (0600): the fallback for desktops without
// a Secret Service. Every write makes a new file beside the old one and renames it over, so a
// crash leaves either the old file or the new one, never a torn or world-readable one.
#pragma once

#include <mutex>
#include <string>

#include "shell/services/secret_store.h"

namespace shell {

class SecretFileStore final : public SecretStore {
 public:
  /// Keeps the secrets in `path`; its folder is made (0700) on the first write when missing.
  explicit SecretFileStore(std::string path) : path_(std::move(path)) {}

  Result<std::optional<std::string>> get(std::string_view key) override;
  Status set(std::string_view key, std::string_view value) override;
  Status remove(std::string_view key) override;
  std::string describe() const override { return "the file " + path_; }

 private:
  std::mutex mutex_;
  std::string path_;
};

}  // namespace shell
