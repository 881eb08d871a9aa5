// The request ids the person cancelled: a running question with one of them stops.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "src/ai/guarded.h"

namespace tessaro {

/// Oldest first, at most 64; never cleared otherwise.
class CancelledRequests final : public Guarded<std::deque<std::string>> {};

/// Whether a request id has the accepted length, 1 to 80 bytes.
bool is_request_id(std::string_view request);

/// Records `request` (1 to 80 bytes, else nothing), dropping the oldest beyond 64. Records
/// nothing when the lock was left by a failed holder.
void cancel_request(CancelledRequests& cancelled, std::string_view request);

/// Whether `request` was cancelled (byte for byte); false when the lock was left by a failed
/// holder. Looking an id up does not remove it.
bool is_request_cancelled(CancelledRequests& cancelled, std::string_view request);

}  // namespace tessaro
