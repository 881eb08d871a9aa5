/*
 * Keeps a bounded queue of cancelled request ids behind the lock of Guarded, written by
 * cancel_request and searched by is_request_cancelled.
 */
#include "src/notes_chat/cancel.h"

#include <algorithm>

namespace tessaro {
namespace {

constexpr std::size_t kCancelledKept = 64;
constexpr std::size_t kLongestRequestId = 80;

}  // namespace

bool is_request_id(std::string_view request) { return !request.empty() && request.size() <= kLongestRequestId; }

void cancel_request(CancelledRequests& cancelled, std::string_view request) {
  if (!is_request_id(request)) return;
  cancelled.with([&](std::deque<std::string>& ids) {
    // Repeated ids are not merged: cancelling the same request twice takes two of the 64 places.
    ids.emplace_back(request);
    while (ids.size() > kCancelledKept) ids.pop_front();
  });
}

bool is_request_cancelled(CancelledRequests& cancelled, std::string_view request) {
  // Stays false when with does not run the callback.
  bool found = false;
  cancelled.with(
      [&](std::deque<std::string>& ids) { found = std::find(ids.begin(), ids.end(), request) != ids.end(); });
  return found;
}

}  // namespace tessaro
