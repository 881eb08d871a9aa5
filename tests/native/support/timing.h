// How much a test may add to a designed time before it calls a step late.
#pragma once

namespace testing_support {

/// The factor on the margin a timing check allows beyond a designed time (a time limit, a poll
/// interval). A sanitizer build's instrumented code starts, polls and ends processes several
/// times slower; the designed times themselves are never scaled, and the plain build checks
/// the margins as written.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kTimingSlack = 4;
#else
inline constexpr int kTimingSlack = 1;
#endif

}  // namespace testing_support
