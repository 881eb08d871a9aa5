/*
 * Runs a file-backed store of keyed secrets against real temporary folders and checks both what
 * its calls return and what they leave on disk. Each test builds a store over a path, writes or
 * removes keys, then looks at the file itself: its text, mode bits, inode and neighbours in the
 * folder. The stores share nothing but the file, so a second one over the same path sees what the
 * first kept. Results are two-layered: a failed call is an error, while a key that was not kept is
 * a success holding no value.
 */
#include "shell/services/secret_file_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/fs_test_support.h"

namespace {

using shell::SecretFileStore;
using shell::testing::TempFolder;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// EXPECT rather than ASSERT, because ASSERT returns void and cannot be used here; after a failed
// call the caller gets a zeroed struct.
struct stat stat_of(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// Sorted because directory iteration has no defined order.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SecretFileStore, KeepsReplacesAndForgetsEachKeyApart) {
  TempFolder folder;
  SecretFileStore store(folder / "secrets.json");
  EXPECT_EQ(store.get("rq_auth_session").value(), std::nullopt);
  ASSERT_TRUE(store.remove("rq_auth_session")) << "forgetting a key never kept";
  EXPECT_FALSE(std::filesystem::exists(folder / "secrets.json"));

  ASSERT_TRUE(store.set("rq_auth_session", "{\"refresh_token\":\"r1\"}"));
  // This key begins with the whole of the other one, so matching by prefix would mix the two up.
  ASSERT_TRUE(store.set("rq_auth_session-code-verifier", "v"));
  ASSERT_TRUE(store.set("rq_auth_session", "{\"refresh_token\":\"r2\"}"));
  EXPECT_EQ(store.get("rq_auth_session").value(), "{\"refresh_token\":\"r2\"}");
  EXPECT_EQ(store.get("rq_auth_session-code-verifier").value(), "v");

  // Another store over the same file (the next start of the program) reads what was kept.
  SecretFileStore next_start(folder / "secrets.json");
  EXPECT_EQ(next_start.get("rq_auth_session").value(), "{\"refresh_token\":\"r2\"}");

  ASSERT_TRUE(store.remove("rq_auth_session"));
  EXPECT_EQ(store.get("rq_auth_session").value(), std::nullopt);
  EXPECT_EQ(store.get("rq_auth_session-code-verifier").value(), "v");
  ASSERT_TRUE(store.remove("rq_auth_session-code-verifier"));
  EXPECT_FALSE(std::filesystem::exists(folder / "secrets.json")) << "no file is left holding nothing";
}

TEST(SecretFileStore, TheFileIsTheUsersAloneWhateverTheUmaskAndItsFolderIsMade) {
  TempFolder folder;
  // A umask of 0 takes no bits away, so the private modes below can come only from the store's own
  // calls.
  shell::testing::ScopedUmask open_umask(0);
  std::string path = folder / "datos/corvela/secrets.json";
  SecretFileStore store(path);
  ASSERT_TRUE(store.set("rq_auth_session", "token"));
  // The mask drops the file type bits and keeps the permissions along with setuid, setgid and
  // sticky.
  EXPECT_EQ(stat_of(path).st_mode & 07777, 0600u);
  EXPECT_EQ(stat_of(folder / "datos/corvela").st_mode & 07777, 0700u);
  EXPECT_EQ(stat_of(folder / "datos").st_mode & 07777, 0700u);

  // A file that came to be readable by others (copied back from a backup, say) is replaced by
  // a private one at the next write.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(store.set("rq_auth_session", "other"));
  EXPECT_EQ(stat_of(path).st_mode & 07777, 0600u);
}

TEST(SecretFileStore, AWriteReplacesTheWholeFileAtOnce) {
  TempFolder folder;
  std::string path = folder / "secrets.json";
  SecretFileStore store(path);
  ASSERT_TRUE(store.set("rq_auth_session", "first"));
  ino_t before = stat_of(path).st_ino;
  // A reader that opened the file before the write still reads the old whole file.
  std::ifstream early(path);
  ASSERT_TRUE(store.set("rq_auth_session", "second"));
  EXPECT_NE(stat_of(path).st_ino, before) << "a new file renamed over the old one, not written in place";
  // The text is drawn from the early stream only now, after the second write, so a rewrite in
  // place would show here.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(early), {}), "{\"rq_auth_session\":\"first\"}");
  EXPECT_EQ(read_text(path), "{\"rq_auth_session\":\"second\"}");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"secrets.json"}) << "no temporary file is left";
}

TEST(SecretFileStore, AnUnreadableFileHoldsNothingAndIsReplaced) {
  TempFolder folder;
  std::string path = folder / "secrets.json";
  // In turn: no text, text that is not JSON, JSON that is not an object, and an object whose value
  // is not a string.
  for (const char* text : {"", "no es JSON", "[\"rq_auth_session\"]", "{\"rq_auth_session\": 7}"}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store reads it.
    std::ofstream(path) << text;
    SecretFileStore store(path);
    EXPECT_EQ(store.get("rq_auth_session").value(), std::nullopt) << text;
    ASSERT_TRUE(store.set("rq_auth_session-code-verifier", "v")) << text;
    EXPECT_EQ(read_text(path), "{\"rq_auth_session-code-verifier\":\"v\"}") << text;
  }
}

TEST(SecretFileStore, AFailureToReadIsAnErrorNotAnEmptyStore) {
  TempFolder folder;
  // A folder at the file's path makes reading fail even for root, whom permission bits would not
  // stop.
  std::filesystem::create_directory(folder / "secrets.json");
  SecretFileStore store(folder / "secrets.json");
  EXPECT_FALSE(store.get("rq_auth_session"));
  EXPECT_FALSE(store.set("rq_auth_session", "token"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "secrets.json"));
}

}  // namespace
