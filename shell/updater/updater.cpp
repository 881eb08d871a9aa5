/*
 * Carries one update from manifest to installed file in three calls: check makes an offer with a
 * rid, download fetches and verifies its file, install verifies it again and replaces the program.
 * mutex_ guards pending_, next_rid_ and busy_, and is not held during transfers, file work or
 * progress calls. Instead, download and install set busy_ under the lock and copy what they need
 * out of pending_. While busy_ is set the other steps leave pending_ alone, so the offer is still
 * there when the work ends.
 */
#include "shell/updater/updater.h"

#include <fcntl.h>

#include <cerrno>

#include "shell/core/file_descriptor.h"
#include "shell/core/os_error.h"
#include "shell/os/beneath.h"
#include "shell/services/fs_ops.h"
#include "shell/updater/executable_swap.h"

namespace shell::updater {
namespace {

constexpr const char* kBusy = "an update is being downloaded or installed";
constexpr const char* kUnknownOffer = "this update is no longer on offer; check for updates again";

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Json to_json(const UpdateOffer& offer) {
  return {{"rid", offer.rid},
          {"version", offer.version},
          {"currentVersion", offer.current_version},
          {"date", text_or_null(offer.date)},
          {"body", text_or_null(offer.body)}};
}

Json to_json(const DownloadEvent& event) {
  switch (event.kind) {
    case DownloadEvent::Kind::Started: {
      // "data" is present even when the length is unknown, as an empty object; contentLength is
      // then left out rather than null.
      Json data = Json::object();
      if (event.content_length) data["contentLength"] = *event.content_length;
      return {{"event", "Started"}, {"data", data}};
    }
    case DownloadEvent::Kind::Progress: return {{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}};
    case DownloadEvent::Kind::Finished: break;
  }
  return {{"event", "Finished"}};
}

// Marks the one running download or installation; the mark goes on every way out.
class Updater::BusyClaim {
 public:
  // Does not set busy_ itself: the caller does that under the same lock that found it clear, so
  // two callers cannot both pass. The claim must be created after that lock is released and before
  // any later lock in the function. Locals are destroyed in reverse order, so the later lock is
  // gone when the destructor takes the mutex, which is not recursive.
  explicit BusyClaim(Updater& updater) : updater_(updater) {}
  ~BusyClaim() {
    std::lock_guard lock(updater_.mutex_);
    updater_.busy_ = false;
  }
  BusyClaim(const BusyClaim&) = delete;
  BusyClaim& operator=(const BusyClaim&) = delete;

 private:
  Updater& updater_;
};

Result<std::optional<UpdateOffer>> Updater::check(std::chrono::milliseconds limit) {
  {
    // Only saves a pointless fetch. The lock is released during the transfer, so busy_ is asked
    // again before pending_ is touched.
    std::lock_guard lock(mutex_);
    if (busy_) return fail(kBusy);
  }
  auto text = fetch_text(settings_.endpoint, settings_.rules, limit);
  if (!text) return std::unexpected(text.error());
  auto release = parse_manifest(*text);
  if (!release) return std::unexpected(release.error());

  // An equal version is no update either, and an older one is never offered.
  if (compare(release->semver, settings_.current_version) != std::strong_ordering::greater) {
    std::lock_guard lock(mutex_);
    // Withdraws an earlier offer and its download. If a download or installation began during the
    // fetch, the offer stays, because that work still uses pending_ at its end.
    if (!busy_) pending_.reset();
    return std::optional<UpdateOffer>();
  }

  // Refused here already, before anything is downloaded: a signature by another key, or one
  // whose trusted comment was altered, can never verify.
  auto signature = parse_signature_base64(release->signature);
  if (!signature) return std::unexpected(signature.error());
  if (auto envelope = check_signature_envelope(*signature, settings_.key); !envelope) {
    return std::unexpected(envelope.error());
  }
  if (auto address = check_update_address(release->url, settings_.rules); !address) {
    return std::unexpected(address.error());
  }

  std::lock_guard lock(mutex_);
  if (busy_) return fail(kBusy);
  // The offer copies its texts before the release is moved into pending_ below. Each rid is used
  // once, so a rid from an earlier check no longer matches and gets kUnknownOffer.
  UpdateOffer offer{next_rid_++, release->version, settings_.current_version_text, release->pub_date, release->notes};
  pending_ = Pending{offer.rid, std::move(*release), std::move(*signature), nullptr};
  return std::optional<UpdateOffer>(std::move(offer));
}

Status Updater::download(std::uint64_t rid, const ProgressSink& progress) {
  std::string url;
  MinisignSignature signature;
  {
    std::lock_guard lock(mutex_);
    if (busy_) return fail(kBusy);
    if (!pending_ || pending_->rid != rid) return fail(kUnknownOffer);
    // Testing, claiming and copying happen under one lock. From here on the work uses its own
    // copies of the url and signature.
    busy_ = true;
    url = pending_->release.url;
    signature = pending_->signature;
    // Downloading the same offer again starts afresh: the earlier file is given up now, so a
    // failure below leaves nothing to install.
    pending_->download.reset();
  }
  BusyClaim claim(*this);

  if (!settings_.download_parent) return std::unexpected(settings_.download_parent.error());
  auto folder = DownloadFolder::create(*settings_.download_parent);
  if (!folder) return std::unexpected(folder.error());
  std::string path = (*folder)->file();
  // Through the folder's own descriptor: a link put in its place cannot take the download.
  auto held = open_folder_exactly((*folder)->path());
  if (!held) return os_error("could not open the download folder " + (*folder)->path(), held.error().os_errno);
  // O_EXCL insists on creating the file, so an existing file or link of that name is an error.
  // Only the owner may read or write it. The name has to agree with the folder's file(), through
  // which the bytes are read back below.
  UniqueFd file(::openat(held->get(), "update", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) {
    int err = errno;
    return os_error("could not make the download file " + path, err);
  }

  DownloadCallbacks callbacks{
      .started = [&](std::optional<std::uint64_t> length) { progress({DownloadEvent::Kind::Started, length, 0}); },
      .piece = [&](std::string_view piece) -> Status {
        // An error returned from here ends the transfer, so a full disk stops the download at the
        // piece that did not fit. Progress is reported only for pieces already written.
        if (auto written = write_all(file.get(), piece); !written) {
          return os_error("could not write the download", written.error().os_errno);
        }
        progress({DownloadEvent::Kind::Progress, std::nullopt, piece.size()});
        return {};
      },
  };
  if (auto downloaded = updater::download(url, settings_.rules, settings_.limits, callbacks); !downloaded) {
    return downloaded;
  }
  // Closed explicitly, because some file systems report a failed write only at close and the
  // destructor could not pass that on.
  if (auto closed = file.close(); !closed) return os_error("could not write the download", closed.error().os_errno);

  // Reads the file back, so the signature is checked over what reached the disk, not over the
  // pieces as they arrived.
  auto bytes = fs_ops::read_bytes((*folder)->path(), path);
  if (!bytes) return std::unexpected(bytes.error());
  // On failure the folder is still owned by this call and goes with it. The offer stays, so the
  // same rid can be downloaded again.
  if (auto verified = verify_signature(*bytes, signature, settings_.key); !verified) return verified;
  // Sent while busy_ is still set, so a sink that calls install directly from this event is
  // refused as busy; install has to wait until download returns.
  progress({DownloadEvent::Kind::Finished, std::nullopt, 0});

  std::lock_guard lock(mutex_);
  // Nothing replaces the offer while this download holds the claim.
  pending_->download = std::move(*folder);
  return {};
}

Status Updater::install(std::uint64_t rid) {
  std::string folder;
  std::string path;
  MinisignSignature signature;
  {
    std::lock_guard lock(mutex_);
    if (busy_) return fail(kBusy);
    if (!pending_ || pending_->rid != rid) return fail(kUnknownOffer);
    if (!pending_->download) return fail("the update has not been downloaded");
    busy_ = true;
    // Copied so that the lock need not be held while reading and installing. The folder itself
    // stays owned by pending_, which keeps it in place meanwhile.
    folder = pending_->download->path();
    path = pending_->download->file();
    signature = pending_->signature;
  }
  BusyClaim claim(*this);

  if (!settings_.target) return fail("cannot install the update: " + settings_.target.error().message);
  // The bytes installed are the bytes verified here, from memory: nothing that might change the
  // file between a check and a copy comes in between.
  auto bytes = fs_ops::read_bytes(folder, path);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto verified = verify_signature(*bytes, signature, settings_.key); !verified) return verified;
  // On failure pending_ keeps the offer and its download, so install can be tried again without
  // another transfer.
  if (auto replaced = replace_executable(*settings_.target, *bytes); !replaced) return replaced;

  std::lock_guard lock(mutex_);
  // Drops the offer together with its download folder; a second install with the same rid gets
  // kUnknownOffer.
  pending_.reset();
  return {};
}

}  // namespace shell::updater
