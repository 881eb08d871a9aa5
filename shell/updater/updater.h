// The self-update steps without the page: check the manifest, download and verify an update
// into a private folder, install the verified bytes over the program's file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/core/error.h"
#include "shell/core/json.h"
#include "shell/updater/download_folder.h"
#include "shell/updater/http_client.h"
#include "shell/updater/manifest.h"
#include "shell/updater/minisign.h"
#include "shell/updater/semver.h"

namespace shell::updater {

struct UpdaterSettings {
  /// The manifest's address.
  std::string endpoint;
  /// The key every update must be signed with.
  MinisignPublicKey key;
  /// The running program's version.
  SemVer current_version;
  std::string current_version_text;
  AddressRules rules;
  /// The installed program file that an update replaces, or why there is none.
  Result<std::string> target = fail("no program file");
  /// Where each download gets a private folder of its own, or why there is no such place.
  Result<std::string> download_parent = fail("no download folder");
  DownloadLimits limits;
};

/// An update the last check found, as the page is told of it.
struct UpdateOffer {
  /// Names this offer in later download and install calls.
  std::uint64_t rid = 0;
  std::string version, current_version;
  std::optional<std::string> date, body;
};

/// {"rid", "version", "currentVersion", "date", "body"}; absent texts are null.
Json to_json(const UpdateOffer& offer);

/// The download's progress: Started (with the announced length when there is one), Progress
/// for each piece received, and Finished once every byte is in and verified.
struct DownloadEvent {
  enum class Kind { Started, Progress, Finished } kind = Kind::Started;
  std::optional<std::uint64_t> content_length;
  std::uint64_t chunk_length = 0;
};

/// {"event": "Started", "data": {"contentLength"?}} | {"event": "Progress", "data":
/// {"chunkLength"}} | {"event": "Finished"}.
Json to_json(const DownloadEvent& event);

using ProgressSink = std::function<void(const DownloadEvent&)>;

/// Holds at most one offer (the last check's) and its verified download. Safe from any
/// thread; while one download or installation runs, every other step is refused.
class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  /// Fetches and reads the manifest within `limit`. Nothing when its version is not newer than
  /// the running one. An offer only when the signature names the program's key and its trusted
  /// comment verifies; the offer replaces any earlier one and its download.
  Result<std::optional<UpdateOffer>> check(std::chrono::milliseconds limit);

  /// Downloads the offer's file into a fresh private folder, reporting progress, and verifies
  /// the downloaded bytes. A file that fails is removed with its folder.
  Status download(std::uint64_t rid, const ProgressSink& progress);

  /// Verifies the downloaded bytes again, as read for the installation, and puts exactly
  /// those bytes in place of the program's file. The download is removed afterwards.
  Status install(std::uint64_t rid);

  const UpdaterSettings& settings() const { return settings_; }

 private:
  struct Pending {
    std::uint64_t rid = 0;
    ReleaseManifest release;
    MinisignSignature signature;
    std::unique_ptr<DownloadFolder> download;
  };
  class BusyClaim;

  UpdaterSettings settings_;
  std::mutex mutex_;
  std::optional<Pending> pending_;
  std::uint64_t next_rid_ = 1;
  bool busy_ = false;
};

}  // namespace shell::updater
