/*
 * Checks the list of cancelled request ids that a running question consults. cancel_request adds
 * an id and is_request_cancelled looks it up by exact text, leaving it in place.
 */
#include "src/notes_chat/cancel.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(CancelledRequests, KeepTheLast64IdsOf1To80Bytes) {
  tessaro::CancelledRequests cancelled;
  // Ids of 0 or 81 bytes are dropped without an error, so the list stays empty.
  tessaro::cancel_request(cancelled, std::string(81, 'x'));
  tessaro::cancel_request(cancelled, "");
  EXPECT_FALSE(tessaro::is_request_cancelled(cancelled, std::string(81, 'x')));
  cancelled.with([](auto& ids) { EXPECT_TRUE(ids.empty()); });

  tessaro::cancel_request(cancelled, std::string(80, 'y'));
  tessaro::cancel_request(cancelled, std::string(80, 'y'));
  cancelled.with([](auto& ids) { EXPECT_EQ(ids.size(), 2u); });  // twice is stored twice

  tessaro::CancelledRequests pushed;
  // 65 ids go into 64 places: the oldest, pregunta-0, is pushed out and 1 to 64 remain.
  for (int i = 0; i < 65; ++i) tessaro::cancel_request(pushed, "pregunta-" + std::to_string(i));
  EXPECT_FALSE(tessaro::is_request_cancelled(pushed, "pregunta-0"));
  EXPECT_TRUE(tessaro::is_request_cancelled(pushed, "pregunta-1"));
  EXPECT_TRUE(tessaro::is_request_cancelled(pushed, "pregunta-64"));
  EXPECT_TRUE(tessaro::is_request_cancelled(pushed, "pregunta-64"));  // looking does not remove
  EXPECT_FALSE(tessaro::is_request_cancelled(pushed, "Pregunta-64"));
}

}  // namespace
