/*
 * Keeps all secrets as one JSON object in a file. Each operation locks the store and reads the
 * file afresh, so nothing is cached between calls; set and remove then change the map and write it
 * out whole. A write goes to a temporary file that is synced, closed and renamed over the old one,
 * in that order, and then the folder is synced.
 */
#include "shell/services/secret_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "shell/core/file_descriptor.h"
#include "shell/core/json.h"
#include "shell/core/os_error.h"
#include "shell/os/private_folder.h"

namespace shell {
namespace {

using Secrets = std::map<std::string, std::string, std::less<>>;

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string parent_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : ".") : path.substr(0, slash);
}

// The file's secrets; none when it does not exist. A file that is not a JSON object of texts
// holds nothing usable and is replaced by the next write.
Result<Secrets> read_secrets(const std::string& path) {
  // O_NOFOLLOW makes a symbolic link at this path an error rather than reading its target.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) {
    if (errno == ENOENT) return Secrets{};
    return os_error("reading the secrets file", errno);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return os_error("reading the secrets file", errno);
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  Secrets secrets;
  Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object()) return secrets;
  for (const auto& [key, value] : parsed.items()) {
    if (value.is_string()) secrets.emplace(key, value.get<std::string>());
  }
  return secrets;
}

// A rename or unlink is lasting only once the folder itself is synced. EINVAL is let pass because
// some file systems can't sync a folder.
Status sync_folder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return os_error("opening the secrets folder", errno);
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return os_error("syncing the secrets folder", errno);
  return {};
}

// Replaces the file with one holding `secrets`, or removes it when there are none.
Status write_secrets(const std::string& path, const Secrets& secrets) {
  std::string folder = parent_of(path);
  if (secrets.empty()) {
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? Status{} : os_error("removing the secrets file", errno);
    return sync_folder(folder);
  }
  if (auto made = make_private_folder(folder); !made) return made;
  Json object = Json::object();
  for (const auto& [key, value] : secrets) object[key] = value;
  // mkostemp creates the file exclusively with mode 0600, whatever the umask.
  std::string temporary = path + ".XXXXXX";
  // The X's are replaced in place, so `temporary` then holds the real name. It lies in the same
  // folder because rename can't cross file systems.
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return os_error("creating the secrets file", errno);
  auto abandon = [&temporary](std::unexpected<Error> failure) {
    ::unlink(temporary.c_str());
    return failure;
  };
  if (auto written = write_all(fd.get(), object.dump()); !written) return abandon(std::unexpected(written.error()));
  // Without this sync before the rename, a power loss could leave the new name on a file whose
  // contents never reached the disk.
  if (::fsync(fd.get()) != 0) return abandon(os_error("syncing the secrets file", errno));
  if (auto closed = fd.close(); !closed) return abandon(std::unexpected(closed.error()));
  if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(os_error("replacing the secrets file", errno));
  return sync_folder(folder);
}

}  // namespace

Result<std::optional<std::string>> SecretFileStore::get(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto secrets = read_secrets(path_);
  if (!secrets) return std::unexpected(secrets.error());
  auto found = secrets->find(key);
  // A missing key is a success with no value; errors are kept for a file that can't be read.
  if (found == secrets->end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

Status SecretFileStore::set(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  auto secrets = read_secrets(path_);
  // Stops here on a read error, as writing would replace every stored secret with just this one.
  if (!secrets) return std::unexpected(secrets.error());
  (*secrets)[std::string(key)] = std::string(value);
  return write_secrets(path_, *secrets);
}

Status SecretFileStore::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto secrets = read_secrets(path_);
  if (!secrets) return std::unexpected(secrets.error());
  auto found = secrets->find(key);
  // Nothing to remove, so the file isn't rewritten.
  if (found == secrets->end()) return {};
  secrets->erase(found);
  return write_secrets(path_, *secrets);
}

}  // namespace shell
