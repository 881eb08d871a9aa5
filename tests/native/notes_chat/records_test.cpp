/*
 * Tests the readers that turn JSON from the bridge into chat items and chat turns, or into an
 * error whose exact text is compared here. A record may come as an object, where unknown keys are
 * skipped, or as an array, where position decides and the length must be exact. The same readers
 * are then reached through the command arguments, which wrap the reason with the key and the
 * command name. Absent, null and empty are different inputs throughout, and most of the cases turn
 * on that difference.
 */
#include <gtest/gtest.h>

#include "src/notes_chat/records.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using shell::Json;
using tessaro::read_chat_item;
using tessaro::read_chat_turn;

TEST(ChatItemReader, AnObjectWithOnlyAKindIsANoteWithDefaults) {
  // Only `kind` is required. Absent texts stay unset, absent tags become an empty list and absent
  // flags become false.
  auto item = read_chat_item(Json{{"kind", "note"}});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->kind, "note");
  EXPECT_FALSE(item->content || item->url || item->summary || item->event_date || item->created_at);
  EXPECT_TRUE(item->tags.empty());
  EXPECT_FALSE(item->is_task || item->is_event || item->is_important);
}

TEST(ChatItemReader, ReadsEveryFieldAndIgnoresUnknownKeys) {
  // `id` and `duration` are unknown and skipped whatever their shape. The empty `summary` must
  // stay an empty string, while the null `eventDate` becomes unset; merging the two would lose a
  // value the sender gave.
  auto item = read_chat_item(Json::parse(R"({
      "id": 7, "duration": [1, 2], "kind": "link", "content": "Título", "url": "https://x.example",
      "summary": "", "tags": ["a", "b"], "isTask": true, "isEvent": false, "isImportant": true,
      "eventDate": null, "createdAt": "2024-01-01T00:00:00Z"})"));
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->kind, "link");
  EXPECT_EQ(item->content, "Título");
  EXPECT_EQ(item->url, "https://x.example");
  EXPECT_EQ(item->summary, "");
  EXPECT_EQ(item->tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(item->is_task);
  EXPECT_TRUE(item->is_important);
  EXPECT_EQ(item->event_date, std::nullopt);
  EXPECT_EQ(item->created_at, "2024-01-01T00:00:00Z");
}

TEST(ChatItemReader, RefusesWithTheReadersReason) {
  struct Case {
    Json value;
    const char* reason;
  };
  // Being absent and being null are judged apart: a missing `isTask` is false and missing `tags`
  // are empty, but an explicit null for either is refused. The reason quotes the offending value,
  // and for a list it names the bad element: `["a", 1]` fails on the integer `1`, not on the list.
  // A value that is neither an object nor an array is refused as a whole.
  const Case cases[] = {
      {Json{{"content", "x"}}, "missing field `kind`"},
      {Json::object(), "missing field `kind`"},
      {Json{{"kind", nullptr}}, "invalid type: null, expected a string"},
      {Json{{"kind", 3}}, "invalid type: integer `3`, expected a string"},
      {Json{{"kind", "note"}, {"isTask", nullptr}}, "invalid type: null, expected a boolean"},
      {Json{{"kind", "note"}, {"isEvent", "true"}}, "invalid type: string \"true\", expected a boolean"},
      {Json{{"kind", "note"}, {"tags", nullptr}}, "invalid type: null, expected a sequence"},
      {Json{{"kind", "note"}, {"tags", {"a", 1}}}, "invalid type: integer `1`, expected a string"},
      {Json{{"kind", "note"}, {"content", false}}, "invalid type: boolean `false`, expected a string"},
      {Json("note"), "invalid type: string \"note\", expected struct ChatItem"},
      {Json(5), "invalid type: integer `5`, expected struct ChatItem"},
      {nullptr, "invalid type: null, expected struct ChatItem"},
  };
  for (const auto& c : cases) {
    auto item = read_chat_item(c.value);
    ASSERT_FALSE(item) << c.value.dump();
    EXPECT_EQ(ai_testing::failure(item), c.reason) << c.value.dump();
  }
  // Null is no content, no address; an empty tag list is a list.
  EXPECT_TRUE(read_chat_item(Json{{"kind", "note"}, {"content", nullptr}, {"url", nullptr}, {"tags", Json::array()}}));
}

TEST(ChatItemReader, AKeyGivenTwiceIsRefused) {
  // The bridge's parser keeps one value per key, so only a member list that keeps both
  // occurrences can show the rule.
  Json note = "note";
  Json other = "link";
  // The member list holds pointers, so the values must outlive the call. The second `kind` differs
  // from the first, and neither of them wins: the repetition itself is the error.
  auto item = tessaro::read_chat_item_members({{"kind", &note}, {"content", &other}, {"kind", &other}});
  ASSERT_FALSE(item);
  EXPECT_EQ(ai_testing::failure(item), "duplicate field `kind`");
  Json role = "user";
  // Both `content` entries point to the same value, so a repetition is refused even when nothing
  // conflicts.
  auto turn = tessaro::read_chat_turn_members({{"role", &role}, {"content", &role}, {"content", &role}});
  ASSERT_FALSE(turn);
  EXPECT_EQ(ai_testing::failure(turn), "duplicate field `content`");
}

TEST(ChatItemReader, TheArrayFormNeedsAllTenValuesInOrder) {
  // Index 0 is the kind, index 4 the tag list and 5 to 7 the flags; the nulls stand for optional
  // texts. Inserting a field in the middle would shift the meaning of everything after it.
  Json ten = Json::parse(R"(["note", null, null, null, [], false, false, false, null, null])");
  auto item = read_chat_item(ten);
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->kind, "note");

  Json nine = ten;
  // Dropping the last value, which is null and optional by name, still fails: by position nothing
  // may be left out. Too short and too long have different reasons, and only the short one names
  // the expected count.
  nine.erase(9);
  EXPECT_EQ(ai_testing::failure(read_chat_item(nine)), "invalid length 9, expected struct ChatItem with 10 elements");
  Json eleven = ten;
  eleven.push_back(nullptr);
  EXPECT_EQ(ai_testing::failure(read_chat_item(eleven)), "invalid length 11, expected fewer elements in array");
  EXPECT_EQ(ai_testing::failure(read_chat_item(Json::array())),
            "invalid length 0, expected struct ChatItem with 10 elements");
  Json wrong = ten;
  wrong[5] = nullptr;  // the flags have no default by position
  EXPECT_EQ(ai_testing::failure(read_chat_item(wrong)), "invalid type: null, expected a boolean");
}

TEST(ChatTurnReader, ObjectAndArrayForms) {
  // The reader checks that the role is a string, not which one it is, so `system` passes; any
  // limit on roles has to be applied elsewhere.
  auto turn = read_chat_turn(Json{{"role", "system"}, {"content", "x"}, {"extra", 1}});
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->role, "system");
  // Two plain strings in braces build an array, not an object with one key, so this exercises the
  // form by position.
  auto pair = read_chat_turn(Json{"assistant", "hola"});
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->content, "hola");

  EXPECT_EQ(ai_testing::failure(read_chat_turn(Json{{"role", "user"}})), "missing field `content`");
  EXPECT_EQ(ai_testing::failure(read_chat_turn(Json{{"content", "x"}})), "missing field `role`");
  // Unlike the `content` of an item, that of a turn is required and may not be null.
  EXPECT_EQ(ai_testing::failure(read_chat_turn(Json{{"role", "user"}, {"content", nullptr}})),
            "invalid type: null, expected a string");
  // `Json::array` states the type outright, because a braced list with a single string could be
  // taken for the string itself.
  EXPECT_EQ(ai_testing::failure(read_chat_turn(Json::array({"user"}))),
            "invalid length 1, expected struct ChatTurn with 2 elements");
  EXPECT_EQ(ai_testing::failure(read_chat_turn(Json::array({"user", "a", "b"}))),
            "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(ai_testing::failure(read_chat_turn(Json(true))), "invalid type: boolean `true`, expected struct ChatTurn");
}

TEST(ChatRecordArguments, NameTheKeyAndTheCommand) {
  const char* command = "editor_tessaro_chat";
  // The first item is valid and the second lacks `kind`, so one bad element refuses the whole
  // list. The message does not say which element it was.
  Json args{{"items", Json::array({Json{{"kind", "note"}}, Json{{"content", "x"}}})}, {"history", Json::array()}};
  EXPECT_EQ(ai_testing::failure(tessaro::read_chat_items(args, command, "items")),
            "invalid args `items` for command `editor_tessaro_chat`: missing field `kind`");
  // An empty history is a valid value, unlike the missing key tested next.
  auto history = tessaro::read_chat_turns(args, command, "history");
  ASSERT_TRUE(history);
  EXPECT_TRUE(history->empty());
  // A missing key has a reason of its own, which names the command a second time inside the
  // wrapped message.
  EXPECT_EQ(ai_testing::failure(tessaro::read_chat_turns(Json::object(), command, "history")),
            "invalid args `history` for command `editor_tessaro_chat`: command editor_tessaro_chat missing required "
            "key history");
  // For an object in place of the list, the reason gives only the type `map`, without quoting the
  // content as it does for strings and numbers.
  EXPECT_EQ(ai_testing::failure(tessaro::read_chat_items(Json{{"items", Json::object()}}, command, "items")),
            "invalid args `items` for command `editor_tessaro_chat`: invalid type: map, expected a sequence");
}

}  // namespace
