/*
 * Fetches a text or streams a download over libcurl, blocking the calling thread until the
 * transfer ends. Both entry points get their handle from new_transfer(), which checks the address
 * before it sets the shared options, then add their own time limits and body callback. During a
 * download libcurl calls write_piece() and watch_for_stall(), which leave their reason for
 * stopping in one DownloadState for download() to read afterwards. The status is checked last,
 * when pieces may already have been handed on, so these count only if download() succeeds.
 */
#include "shell/updater/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace shell::updater {
namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kUserAgent = "corvela-tessaro-updater";

// curl_global_init must run once before any handle; it is not safe to race with itself on
// every libcurl build, and update transfers start on pool threads.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Used for the first request and for redirects alike, so an https address cannot be redirected to
// plain http unless loopback testing is on.
std::string protocols(AddressRules rules) { return rules.loopback_testing ? "http,https" : "https"; }

// Options every update transfer shares. The peer and host checks are libcurl's defaults;
// they are set here all the same so that no later edit can lose them by accident.
Result<CurlHandle> new_transfer(const std::string& url, AddressRules rules, char* error_buffer) {
  if (auto admitted = check_update_address(url, rules); !admitted) return std::unexpected(admitted.error());
  init_curl_once();
  CurlHandle handle(curl_easy_init());
  if (!handle) return fail("the network library could not start a transfer");
  CURL* curl = handle.get();
  // libcurl copies string options, so this local may go when the function returns. The error
  // buffer is not copied and must outlive the handle.
  std::string allowed = protocols(rules);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, allowed.c_str());
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, allowed.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Statuses of 400 and up end the transfer with an error before their body reaches a write
  // callback.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  // Time limits by signal are unusable in a threaded program.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  return handle;
}

std::string describe(CURLcode code, const char* error_buffer) {
  return error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
}

// CURLOPT_FAILONERROR lets other codes below 400 through: a 204 or 206 ends as CURLE_OK and is
// refused here.
Status require_ok_status(CURL* curl, const std::string& url) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return fail(url + " answered HTTP " + std::to_string(status));
  return {};
}

size_t append_to_string(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Must outlive curl_easy_perform(), as libcurl holds a bare pointer to it. download() fills the
// first three members by position, so their order matters.
struct DownloadState {
  CURL* curl;
  const DownloadCallbacks* callbacks;
  std::chrono::milliseconds stall;
  bool started = false;
  std::optional<Error> piece_error;
  bool stalled = false;
  curl_off_t bytes_seen = 0;
  std::chrono::steady_clock::time_point last_byte = std::chrono::steady_clock::now();

  // Runs on the first piece, when the headers are in and the length can be asked for, or from
  // download() when no piece came.
  void start() {
    if (started) return;
    started = true;
    // Stays negative when the server gave no length, which is passed on as nothing; a length of 0
    // is passed on as 0.
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    callbacks->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
  }
};

size_t write_piece(char* data, size_t size, size_t count, void* opaque) {
  auto* state = static_cast<DownloadState*>(opaque);
  state->start();
  if (auto taken = state->callbacks->piece(std::string_view(data, size * count)); !taken) {
    state->piece_error = taken.error();
    // A count other than the one offered makes libcurl stop. The error is kept in the state
    // because libcurl's own code would only say that writing failed.
    return 0;
  }
  return size * count;
}

// libcurl calls this often while bytes flow and about once a second while none do.
int watch_for_stall(void* opaque, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* state = static_cast<DownloadState*>(opaque);
  auto now = std::chrono::steady_clock::now();
  // A changed count restarts the clock. With a stall limit of 30000 ms, an unchanged count returns
  // 0 after 29 s and 1 after 30 s, which aborts the transfer. The clock first starts when the
  // state is built, so time spent connecting counts too.
  if (received != state->bytes_seen) {
    state->bytes_seen = received;
    state->last_byte = now;
    return 0;
  }
  if (now - state->last_byte >= state->stall) {
    state->stalled = true;
    return 1;
  }
  return 0;
}

}  // namespace

Status check_update_address(std::string_view url, AddressRules rules) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return fail("the network library could not start");
  std::string text(url);
  // Without CURLU_DEFAULT_SCHEME an address must name its scheme.
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return fail("\"" + text + "\" is not a valid address");
  }
  // Null beforehand, so a missing part reads as empty text and curl_free() gets a null, which it
  // accepts.
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
  std::string scheme_text = scheme ? scheme : "", host_text = host ? host : "";
  curl_free(scheme);
  curl_free(host);
  if (scheme_text == "https" && !host_text.empty()) return {};
  // The host part carries no port, so with testing on these two hosts pass on any port; other
  // spellings of loopback, such as the IPv6 one, are refused.
  bool loopback = host_text == "127.0.0.1" || host_text == "localhost";
  if (rules.loopback_testing && scheme_text == "http" && loopback) return {};
  return fail("updates are fetched over https only, not from \"" + text + "\"");
}

Result<std::string> fetch_text(const std::string& url, AddressRules rules, std::chrono::milliseconds limit) {
  // Declared before the handle, so it is destroyed after it. Zeroed, since describe() takes an
  // empty first byte to mean that libcurl left no detail.
  char error_buffer[CURL_ERROR_SIZE] = {};
  auto handle = new_transfer(url, rules, error_buffer);
  if (!handle) return std::unexpected(handle.error());
  CURL* curl = handle->get();
  std::string body;
  // Covers the whole transfer, connecting and redirects included, not just the wait for a first
  // byte.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append_to_string);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return fail("no answer from " + url + " within " + std::to_string(limit.count()) + " ms");
  }
  if (code != CURLE_OK) return fail("could not fetch " + url + ": " + describe(code, error_buffer));
  if (auto ok = require_ok_status(curl, url); !ok) return std::unexpected(ok.error());
  return body;
}

Status download(const std::string& url, AddressRules rules, DownloadLimits limits, const DownloadCallbacks& callbacks) {
  char error_buffer[CURL_ERROR_SIZE] = {};
  auto handle = new_transfer(url, rules, error_buffer);
  if (!handle) return std::unexpected(handle.error());
  CURL* curl = handle->get();
  DownloadState state{curl, &callbacks, limits.stall};
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &write_piece);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &watch_for_stall);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
  CURLcode code = curl_easy_perform(curl);
  // The callbacks' own reasons are read before the code: both make curl_easy_perform() fail with a
  // general write or abort error that would hide them.
  if (state.piece_error) return std::unexpected(*state.piece_error);
  if (state.stalled) {
    return fail("the download of " + url + " stopped: no data for " + std::to_string(limits.stall.count()) + " ms");
  }
  // No limit is set on the whole transfer, so a slow but steady download may run on, and a timeout
  // here comes from connecting.
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return fail("could not connect to " + url + " within " + std::to_string(limits.connect.count()) + " ms");
  }
  if (code != CURLE_OK) return fail("the download of " + url + " failed: " + describe(code, error_buffer));
  if (auto ok = require_ok_status(curl, url); !ok) return std::unexpected(ok.error());
  // An empty body brings no piece, so the start is reported here; after a piece this does nothing.
  state.start();
  return {};
}

}  // namespace shell::updater
