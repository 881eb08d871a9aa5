/*
 * Exercises FsService through its single entry point, a command name with JSON arguments and a
 * ScopeCheck, against real temporary folders, and compares the returned value or error text with
 * what is left on disk. The fixture pairs a home folder that is in scope with an outside folder
 * that is not, so an escape shows up as a change or as content from the second one. Line readers
 * are the state the service keeps between calls: one command opens a reader and returns an id, and
 * later calls spend that id. The last two tests build their own checks, one on FileScopes with two
 * roots and one for calls made while another thread swaps a folder with a link.
 */
#include "shell/services/fs_service.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "shell/core/base64.h"
#include "shell/services/file_scopes.h"
#include "support/fs_test_support.h"

namespace shell {
namespace {

using testing::file_content;
using testing::make_folder;
using testing::make_symlink;
using testing::names_in;
using testing::put_file;
using testing::TempFolder;

// A fake home as the scope: the folder itself and everything below it, nothing else.
class FsServiceTest : public ::testing::Test {
 protected:
  // Every fixture call goes through the same service and scope check, so an id returned by one
  // call is still known to the next one within a test.
  Result<Json> call(std::string_view command, const Json& args) { return service.call(command, args, admits); }

  // The text the page would see for a failed call.
  std::string error_of(std::string_view command, const Json& args) {
    auto result = call(command, args);
    // A success becomes text that matches none of the expected messages, so the comparison fails
    // and prints the returned JSON instead of asking a successful result for its error.
    if (result) return "unexpected success: " + result->dump();
    return result.error().describe();
  }

  // The test framework builds a new fixture for each test, so both folders and the service's open
  // readers start afresh and no test depends on another's order.
  TempFolder home;
  TempFolder outside;
  FsService service;
  // Both functions capture this and read home when they are called, so the check is only usable
  // while the fixture lives.
  ScopeCheck admits{
      .root_of = [this](std::string_view path) -> std::optional<std::string> {
        // The slash is added before the prefix test so that a sibling with a longer name stays
        // out: with a home of /tmp/ab, /tmp/ab/x is admitted and /tmp/abc is not.
        if (path == home.path() || path.starts_with(home.path() + "/")) return home.path();
        return std::nullopt;
      },
      .is_protected =
          [this](std::string_view path) {
            // Protects the home and each folder above it: with a home of /tmp/ab, the path /tmp
            // gives the prefix "/tmp/", which matches. The root needs its own test because "/"
            // plus "/" gives "//", which is no prefix of the home.
            return path == "/" || path == home.path() || home.path().starts_with(std::string(path) + "/");
          },
  };
};

// Each row takes another way out of the home: a plain outside path, a path through a linked
// folder, a link whose target does not exist, or one of the two ends of a rename.
TEST_F(FsServiceTest, RefusesPathsOutsideTheScopeAndTouchesNothing) {
  put_file(outside / "secreto.txt", "secreto");
  make_folder(home / "notas");
  make_symlink(outside.path(), home / "notas/fuera");
  // The target is missing on purpose: looking up what exists would find nothing outside, while
  // opening the link for writing could still create creado.md there.
  make_symlink(outside / "creado.md", home / "notas/colgante.md");

  struct Row {
    const char* command;
    Json args;
    // The path the error must name. It is kept apart from the arguments because a rename carries
    // two paths and only the refused one is reported.
    std::string sent;
  };
  const std::string via_link = home / "notas/fuera/secreto.txt";
  const Row rows[] = {
      {"read_text_file", {{"path", outside / "secreto.txt"}}, outside / "secreto.txt"},
      {"read_text_file", {{"path", via_link}}, via_link},
      {"read_file", {{"path", via_link}}, via_link},
      {"read_dir", {{"path", home / "notas/fuera"}}, home / "notas/fuera"},
      {"read_text_file_lines", {{"path", via_link}}, via_link},
      {"write_text_file", {{"path", via_link}, {"data", "x"}}, via_link},
      // a write through a dangling link would create the file it points to
      {"write_text_file", {{"path", home / "notas/colgante.md"}, {"data", "x"}}, home / "notas/colgante.md"},
      {"write_file",
       {{"path", home / "notas/fuera/nuevo.bin"}, {"data", "AA=="}, {"createNew", true}},
       home / "notas/fuera/nuevo.bin"},
      {"mkdir", {{"path", home / "notas/fuera/a/b"}, {"recursive", true}}, home / "notas/fuera/a/b"},
      {"remove", {{"path", via_link}}, via_link},
      {"lstat", {{"path", via_link}}, via_link},
      {"exists", {{"path", "/"}}, "/"},
      {"rename", {{"oldPath", home / "notas"}, {"newPath", outside / "notas"}}, outside / "notas"},
      {"rename", {{"oldPath", via_link}, {"newPath", home / "robado.txt"}}, via_link},
  };
  for (const Row& row : rows) {
    // The error repeats the path as the caller gave it. For the linked rows that is the path
    // inside the home, so the text does not reveal where the link leads.
    EXPECT_EQ(error_of(row.command, row.args), "forbidden path: " + row.sent) << row.command << " " << row.args.dump();
  }
  // The disk is checked apart from the errors, since a call could do its work and still report a
  // refusal. A new creado.md, nuevo.bin or folder a would appear in this set.
  EXPECT_EQ(names_in(outside.path()), (std::set<std::string>{"secreto.txt"}));
  EXPECT_EQ(file_content(outside / "secreto.txt"), "secreto");
  // The refused rename of notas must leave the folder under its old name with both links still in
  // it.
  EXPECT_EQ(names_in(home / "notas"), (std::set<std::string>{"colgante.md", "fuera"}));
}

TEST_F(FsServiceTest, AWriteThroughALinkWritesTheLinkedFileAndKeepsTheLink) {
  make_folder(home / "real");
  put_file(home / "real/nota.md", "vieja");
  // The target is relative, so it has to be resolved from the folder holding the link, here the
  // home, and not from the process's working directory.
  make_symlink("real/nota.md", home / "enlace.md");

  ASSERT_TRUE(call("write_text_file", {{"path", home / "enlace.md"}, {"data", "nueva"}}));
  // Replacing the file by renaming a new one over enlace.md would turn the link into a plain file.
  // The link must survive and the text must land in its target.
  EXPECT_TRUE(testing::is_symlink(home / "enlace.md"));
  EXPECT_EQ(file_content(home / "real/nota.md"), "nueva");
  // The folder of the target holds just the note, so the write leaves no helper file beside it.
  EXPECT_EQ(names_in(home / "real"), (std::set<std::string>{"nota.md"}));
}

TEST_F(FsServiceTest, ActsOnALinkItselfWhereTheCommandDoes) {
  put_file(outside / "secreto.txt", "secreto");
  // The target lies outside the scope, yet the calls below succeed because they concern the link's
  // own entry in the home and do not follow it.
  make_symlink(outside / "secreto.txt", home / "enlace");

  auto info = call("lstat", {{"path", home / "enlace"}});
  ASSERT_TRUE(info) << info.error().describe();
  EXPECT_EQ((*info)["isSymlink"], true);
  EXPECT_EQ(call("exists", {{"path", home / "enlace"}}).value(), true);
  // The two steps depend on each other: the link is moved to otro and then removed under that
  // name, which is why the home must end up empty.
  ASSERT_TRUE(call("rename", {{"oldPath", home / "enlace"}, {"newPath", home / "otro"}}));
  ASSERT_TRUE(call("remove", {{"path", home / "otro"}}));
  EXPECT_TRUE(names_in(home.path()).empty());
  // Had the removal followed the link, the outside file would be gone.
  EXPECT_EQ(file_content(outside / "secreto.txt"), "secreto");
}

TEST_F(FsServiceTest, PathFormErrorsNameThePath) {
  // No folder a exists here, so the expected text also shows that the complaint is about the dots
  // and not about a missing file.
  EXPECT_EQ(error_of("read_dir", {{"path", home / "a/../.."}}), "path traversal is not allowed: " + (home / "a/../.."));
  EXPECT_EQ(error_of("read_dir", {{"path", "notas"}}), "path is not absolute: notas");
  // An empty path is handled as a relative one, and the message then ends right after the colon
  // and space.
  EXPECT_EQ(error_of("exists", {{"path", ""}}), "path is not absolute: ");
}

TEST_F(FsServiceTest, AHugePathComesBackInErrorsCutShort) {
  // Ten megabytes of name, so that an error repeating the whole path would be plainly visible in
  // the size check.
  const std::string filler(10 * 1024 * 1024, 'a');
  struct Row {
    const char* command;
    std::string sent;
    std::string message;
  };
  const Row rows[] = {
      {"read_dir", outside / filler, "forbidden path: "},
      {"read_dir", "notas/" + filler, "path is not absolute: "},
      // the trailing slashes leave the home folder itself, which no call may remove
      {"remove", home.path() + std::string(10 * 1024 * 1024, '/'), "forbidden path: "},
  };
  for (const Row& row : rows) {
    const std::string error = error_of(row.command, {{"path", row.sent}});
    // The first 200 bytes of the path are kept and an ellipsis marks the cut. Only the start is
    // compared, because some refusals may add a reason after the path.
    EXPECT_TRUE(error.starts_with(row.message + row.sent.substr(0, 200) + "…")) << error.substr(0, 300);
    // The longest prefix here has 22 bytes, so prefix, 200 bytes of path and a 3-byte ellipsis
    // make 225. The limit of 400 leaves room for a reason but not for a second copy of the path.
    EXPECT_LT(error.size(), 400u) << row.command;
  }
  // The row of trailing slashes asked to remove the home itself, so the folder must still be
  // there.
  EXPECT_TRUE(std::filesystem::exists(home.path()));
}

// The numbers are Linux errno values, so the expected texts hold for that platform. Each failure
// is followed by a look at the file where data could have been lost.
TEST_F(FsServiceTest, SystemFailuresEndInOsErrorN) {
  put_file(home / "nota.md", "original");
  EXPECT_EQ(error_of("read_text_file", {{"path", home / "nada.md"}}), "No such file or directory (os error 2)");
  // With createNew an existing file is an error instead of being overwritten, and the check below
  // confirms that its content was not truncated first.
  EXPECT_EQ(error_of("write_text_file", {{"path", home / "nota.md"}, {"data", "x"}, {"createNew", true}}),
            "File exists (os error 17)");
  EXPECT_EQ(file_content(home / "nota.md"), "original");
  EXPECT_EQ(error_of("mkdir", {{"path", home / "nota.md"}}), "File exists (os error 17)");
  EXPECT_EQ(error_of("read_dir", {{"path", home / "nota.md"}}), "Not a directory (os error 20)");
  put_file(home / "otra.md", "otra");
  // A plain POSIX rename would silently replace otra.md. This command must refuse instead, so
  // neither note is lost.
  EXPECT_EQ(error_of("rename", {{"oldPath", home / "nota.md"}, {"newPath", home / "otra.md"}}),
            "File exists (os error 17)");
  EXPECT_EQ(file_content(home / "otra.md"), "otra");
}

TEST_F(FsServiceTest, ArgumentErrorsNameTheArgument) {
  struct Row {
    const char* command;
    Json args;
    const char* text;
  };
  // Nothing exists at this path until the valid writes at the end, so the folder stays empty as
  // long as bad arguments are refused before any file is touched.
  const std::string p = home / "x";
  // Arguments that are null count as having no path, while an array gets a message of its own
  // about the container. A key that is present with the wrong type names the type found, and a
  // null path is such a case, not a missing one. The last rows fix that command names are matched
  // whole: a prefixed name is unknown, not stripped.
  const Row rows[] = {
      {"read_dir", Json::object(), "invalid argument \"path\" for read_dir: missing"},
      {"read_dir", nullptr, "invalid argument \"path\" for read_dir: missing"},
      {"read_dir", {{"path", 3}}, "invalid argument \"path\" for read_dir: expected a string, found number"},
      {"exists", {{"path", nullptr}}, "invalid argument \"path\" for exists: expected a string, found null"},
      {"lstat", Json::array({p}), "invalid argument \"path\" for lstat: the arguments are array, not an object"},
      {"write_text_file", {{"path", p}}, "invalid argument \"data\" for write_text_file: missing"},
      {"write_text_file",
       {{"path", p}, {"data", "x"}, {"createNew", "yes"}},
       "invalid argument \"createNew\" for write_text_file: expected a boolean, found string"},
      {"write_file",
       {{"path", p}, {"data", "no es base64"}},
       "invalid argument \"data\" for write_file: not standard base64"},
      {"mkdir",
       {{"path", p}, {"recursive", 1}},
       "invalid argument \"recursive\" for mkdir: expected a boolean, found number"},
      {"rename", {{"oldPath", p}}, "invalid argument \"newPath\" for rename: missing"},
      {"rename", {{"newPath", p}}, "invalid argument \"oldPath\" for rename: missing"},
      {"read_text_file_lines_next",
       {{"rid", -1}},
       "invalid argument \"rid\" for read_text_file_lines_next: expected a non-negative whole number, found number"},
      {"read_text_file_lines_next",
       {{"rid", "1"}},
       "invalid argument \"rid\" for read_text_file_lines_next: expected a non-negative whole number, found string"},
      {"copy_file", {{"path", p}}, "unknown file command: copy_file"},
      {"plugin:fs|read_dir", {{"path", p}}, "unknown file command: plugin:fs|read_dir"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(error_of(row.command, row.args), row.text) << row.command << " " << row.args.dump();
  }
  EXPECT_TRUE(names_in(home.path()).empty());
  // Optional flags: absent and null are both false.
  ASSERT_TRUE(call("write_text_file", {{"path", p}, {"data", "1"}, {"createNew", nullptr}}));
  // The file already exists from the call before, so this also shows that a write without
  // createNew replaces the content: "1" becomes "2".
  ASSERT_TRUE(call("write_text_file", {{"path", p}, {"data", "2"}}));
  EXPECT_EQ(file_content(p), "2");
}

TEST_F(FsServiceTest, ReadTextFileDecodesUtf8WithReplacementAndDropsALeadingMark) {
  struct Row {
    std::string bytes;
    std::string text;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // The rule is one U+FFFD for each maximal piece that could have begun a valid character. In F1
  // 80 80 E1 80 C2 62 the pieces are F1 80 80, E1 80 and C2, which gives three marks and then "b".
  // In E0 80 AF the second byte cannot follow E0, so each byte stands alone and gives three. Some
  // literals are split in two because a hex escape takes in every hex digit after it: "\x80b"
  // would be read as one escape.
  const Row rows[] = {
      {"hola", "hola"},
      {"\xEF\xBB\xBFhola", "hola"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFhola", "\xEF\xBB\xBFhola"},  // only one mark is the file's
      {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},                     // not leading: a character
      {"\xEF\xBB", r},                                       // a cut mark is no mark
      {"a\xC3\xA1"
       "b \xE2\x82\xAC \xF0\x9F\x98\x80",
       "a\xC3\xA1"
       "b \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {r, r},  // a real U+FFFD stays one
      {"a\x80"
       "b",
       "a" + r + "b"},
      {"\xFF\xFE", r + r},
      {"\xC0\xAF", r + r},                        // overlong "/": C0 is never a lead
      {"\xE0\x80\xAF", r + r + r},                // overlong: 80 is outside E0's A0..BF
      {"\xED\xA0\x80", r + r + r},                // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},        // past U+10FFFF
      {"\xF5\x80", r + r},
      {"\xF0\x9F\x98", r},                        // truncated at the end: one maximal subpart
      {"\xF0\x9F\x98"
       "A",
       r + "A"},              // the breaking byte starts afresh
      {"\xE2\x82"
       "\xE2\x82\xAC",
       r + "\xE2\x82\xAC"},
      {"\xC3", r},
      // the examples of Unicode's section 3.9
      {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", r + r + r + r + "A"},
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + r + r + r + "b" + r + "c" + r + r + "d"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},                // NUL is the page's concern
  };
  for (const Row& row : rows) {
    // The same file is rewritten for each row, so a shorter row also depends on the earlier bytes
    // being gone.
    put_file(home / "n.md", row.bytes);
    auto text = call("read_text_file", {{"path", home / "n.md"}});
    ASSERT_TRUE(text) << text.error().describe();
    // The failure message decodes the bytes before dumping them, since a JSON dump needs valid
    // UTF-8 and many rows are not.
    EXPECT_EQ(text->get<std::string>(), row.text) << Json(decode_utf8_lossy(row.bytes)).dump();
  }
}

TEST_F(FsServiceTest, BytesGoOutAndInAsBase64) {
  // The length is given because the bytes contain a NUL; without it the string would end after the
  // first four.
  const std::string bytes("\x89PNG\0\r\n\xFF", 8);
  ASSERT_TRUE(call("write_file", {{"path", home / "img.png"}, {"data", encode_base64(bytes)}}));
  // The file must hold the decoded bytes, not the base64 text. Checking the disk here catches a
  // write and a read that both skip the conversion and so still agree with each other.
  EXPECT_EQ(file_content(home / "img.png"), bytes);
  EXPECT_EQ(call("read_file", {{"path", home / "img.png"}}).value(), encode_base64(bytes));
}

TEST_F(FsServiceTest, WritesAndFoldersRoundTrip) {
  // Neither a nor a/b exists yet, so recursive has to create both levels.
  ASSERT_TRUE(call("mkdir", {{"path", home / "a/b"}, {"recursive", true}}));
  ASSERT_TRUE(call("write_text_file", {{"path", home / "a/b/nota.md"}, {"data", "hola ñ"}, {"createNew", true}}));
  EXPECT_EQ(call("read_text_file", {{"path", home / "a/b/nota.md"}}).value(), "hola ñ");
  EXPECT_EQ(call("exists", {{"path", home / "a/b/nota.md"}}).value(), true);
  EXPECT_EQ(call("exists", {{"path", home / "a/b/otra.md"}}).value(), false);

  auto listing = call("read_dir", {{"path", home / "a"}});
  ASSERT_TRUE(listing) << listing.error().describe();
  // Comparing the whole array fixes the shape of a plain entry: these four keys and no others,
  // with b listed but not its contents.
  EXPECT_EQ(*listing, Json::parse(R"([{"name":"b","isDirectory":true,"isFile":false,"isSymlink":false}])"));

  auto info = call("lstat", {{"path", home / "a/b/nota.md"}});
  ASSERT_TRUE(info) << info.error().describe();
  for (const char* key :
       {"isFile", "isDirectory", "isSymlink", "size", "mtime", "birthtime", "dev", "ino", "mode", "readonly"}) {
    EXPECT_TRUE(info->contains(key)) << key;
  }
  // The loop proves that the ten keys are present and the size proves that there is no eleventh.
  EXPECT_EQ(info->size(), 10u);
  // Size counts bytes, not characters: "hola" is 4, the space 1 and ñ 2 in UTF-8, which makes 7.
  EXPECT_EQ((*info)["size"], 7);
  EXPECT_TRUE((*info)["mtime"].is_number_integer());
  // Not every filesystem records a creation time, so null is accepted here while mtime must be a
  // number.
  EXPECT_TRUE((*info)["birthtime"].is_number_integer() || (*info)["birthtime"].is_null());

  // Without recursive a folder that still holds something is refused, and the following call shows
  // that the flag is what makes the difference.
  EXPECT_EQ(error_of("remove", {{"path", home / "a"}}), "Directory not empty (os error 39)");
  ASSERT_TRUE(call("remove", {{"path", home / "a"}, {"recursive", true}}));
  EXPECT_TRUE(names_in(home.path()).empty());
}

TEST_F(FsServiceTest, ANameThatIsNotUtf8IsListedWithAReplacementCharacter) {
  put_file(home / "nota\xFF.md", "x");  // JSON text cannot carry the byte itself
  auto listing = call("read_dir", {{"path", home.path()}});
  ASSERT_TRUE(listing) << listing.error().describe();
  ASSERT_EQ(listing->size(), 1u);
  EXPECT_EQ((*listing)[0]["name"], "nota\xEF\xBF\xBD.md");
  // Dumping is the step that would throw on a stray byte, so it is tried on the whole listing and
  // not just on the name.
  EXPECT_NO_THROW((void)listing->dump());
}

TEST_F(FsServiceTest, AListingReadInPartsIsTheWholeListingInItsOrder) {
  for (int n = 0; n < 7; ++n) put_file(home / ("nota " + std::to_string(n) + ".md"), "x");
  make_folder(home / "carpeta");
  auto whole = call("read_dir", {{"path", home.path()}});
  ASSERT_TRUE(whole) << whole.error().describe();
  ASSERT_EQ(whole->size(), 8u);

  // The limits cover single steps, a size that does not divide the eight entries, and one that
  // takes them all at once. With 3 the parts hold 3, 3, 2 and 0 entries.
  for (int limit : {1, 3, 8}) {
    Json joined = Json::array();
    // The offset grows by the limit and not by the size of the part, and only an empty part ends
    // the loop. A short part is therefore followed by one more call.
    for (int offset = 0;; offset += limit) {
      auto part = call("read_dir", {{"path", home.path()}, {"offset", offset}, {"limit", limit}});
      ASSERT_TRUE(part) << part.error().describe();
      ASSERT_LE(part->size(), static_cast<std::size_t>(limit));
      if (part->empty()) break;
      for (const Json& entry : *part) joined.push_back(entry);
    }
    // Equality covers order too: if the order changed between calls, parts could repeat or skip
    // entries even with the right total.
    EXPECT_EQ(joined, *whole) << "limit " << limit;
  }
  // Either key alone, null for absent, and the ends.
  EXPECT_EQ(call("read_dir", {{"path", home.path()}, {"offset", 5}}).value(), Json(whole->begin() + 5, whole->end()));
  EXPECT_EQ(call("read_dir", {{"path", home.path()}, {"limit", 2}, {"offset", nullptr}}).value(),
            Json(whole->begin(), whole->begin() + 2));
  // A limit of zero is taken literally and gives nothing; it does not mean unlimited.
  EXPECT_EQ(call("read_dir", {{"path", home.path()}, {"limit", 0}}).value(), Json::array());
  // An offset equal to the number of entries is past the last one and gives an empty part, which
  // is what lets a reader find the end without an error.
  EXPECT_EQ(call("read_dir", {{"path", home.path()}, {"offset", 8}}).value(), Json::array());
  EXPECT_EQ(error_of("read_dir", {{"path", home.path()}, {"offset", -1}}),
            "invalid argument \"offset\" for read_dir: expected a non-negative whole number, found number");
  EXPECT_EQ(error_of("read_dir", {{"path", home.path()}, {"limit", "2"}}),
            "invalid argument \"limit\" for read_dir: expected a non-negative whole number, found string");
}

TEST_F(FsServiceTest, ADetailedListingGivesEachEntryWhatLstatGivesAndTheFolderRead) {
  make_folder(home / "notas");
  make_folder(home / "notas/clase_files");
  put_file(home / "notas/plan.md", "12345");
  make_symlink(home / "notas/plan.md", home / "notas/enlace.md");
  make_symlink(home / "notas", home / "atajo");
  put_file(home / "nota.md", "x");

  // One folder of each kind: a real one, a link to that same one, a file that is no folder, and
  // one outside the scope.
  const std::string folders[] = {home / "notas", home / "atajo", home / "nota.md", outside.path()};
  auto answers = call("read_dir", {{"paths", folders}, {"details", true}});
  // The call as a whole succeeds although two of its folders fail; those failures sit in their own
  // places in the answer.
  ASSERT_TRUE(answers) << answers.error().describe();
  ASSERT_EQ(answers->size(), 4u);
  const Json& listing = (*answers)[0];
  ASSERT_EQ(listing["entries"].size(), 3u);
  for (const Json& entry : listing["entries"]) {
    // Each entry is described as lstat describes it, a link as the link itself.
    Json alone = call("lstat", {{"path", home / ("notas/" + entry["name"].get<std::string>())}}).value();
    Json without_name = entry;
    // The name is what a listing adds to an lstat answer, so it is taken off before the two are
    // compared for equality.
    without_name.erase("name");
    EXPECT_EQ(without_name, alone) << entry["name"];
  }
  EXPECT_EQ(listing["folder"], call("lstat", {{"path", home / "notas"}}).value());
  // Through a link the folder read is the link's target, which its dev and ino tell.
  EXPECT_EQ((*answers)[1]["folder"]["ino"], listing["folder"]["ino"]);
  // Asking lstat about atajo describes the link, which has an inode of its own, so the two numbers
  // must differ.
  EXPECT_NE((*answers)[1]["folder"]["ino"], call("lstat", {{"path", home / "atajo"}}).value()["ino"]);
  EXPECT_EQ((*answers)[1]["entries"].size(), 3u);
  // A failed folder gives an object with the error alone, without an empty entries list that could
  // be taken for an empty folder.
  EXPECT_EQ((*answers)[2], Json({{"error", "Not a directory (os error 20)"}}));
  EXPECT_EQ((*answers)[3], Json({{"error", "forbidden path: " + outside.path()}}));

  auto single = call("read_dir", {{"path", home / "notas"}, {"details", true}});
  ASSERT_TRUE(single) << single.error().describe();
  // With path instead of paths the same object comes back directly, not wrapped in an array of
  // one.
  EXPECT_EQ(*single, listing);
  EXPECT_EQ(error_of("read_dir", {{"path", home / "notas"}, {"details", true}, {"limit", 2}}),
            "invalid argument \"details\" for read_dir: a detailed listing comes whole, without offset or limit");
  EXPECT_EQ(error_of("read_dir", {{"path", home / "notas"}, {"details", "sí"}}),
            "invalid argument \"details\" for read_dir: expected a boolean, found string");
}

TEST_F(FsServiceTest, SeveralFoldersAreListedInOneCallEachInItsPlace) {
  make_folder(home / "uno");
  make_folder(home / "dos");
  for (int n = 0; n < 3; ++n) put_file(home / ("uno/nota " + std::to_string(n) + ".md"), "x");
  put_file(home / "nota.md", "x");
  put_file(outside / "secreto.md", "x");
  // The failures stand between and after folders that work, or are at least readable, so an answer
  // that was dropped or moved would shift the ones behind it.
  const std::string folders[] = {home / "uno", home / "dos", home / "nota.md", outside.path(), home / "falta"};
  auto answers = call("read_dir", {{"paths", folders}, {"limit", 2}});
  ASSERT_TRUE(answers) << answers.error().describe();
  ASSERT_EQ(answers->size(), 5u);
  // The same part of each listing as a call of its own gives, and each failure with its own text.
  EXPECT_EQ((*answers)[0], Json({{"entries", call("read_dir", {{"path", home / "uno"}, {"limit", 2}}).value()}}));
  // The limit counts for each folder separately: uno has three notes and gives two.
  EXPECT_EQ((*answers)[0]["entries"].size(), 2u);
  // An empty folder is a success with no entries, which keeps it apart from one that could not be
  // read.
  EXPECT_EQ((*answers)[1], Json({{"entries", Json::array()}}));
  EXPECT_EQ((*answers)[2], Json({{"error", "Not a directory (os error 20)"}}));
  EXPECT_EQ((*answers)[3], Json({{"error", "forbidden path: " + outside.path()}}));
  EXPECT_EQ((*answers)[3], Json({{"error", error_of("read_dir", {{"path", outside.path()}})}}));
  EXPECT_EQ((*answers)[4], Json({{"error", error_of("read_dir", {{"path", home / "falta"}})}}));

  // An empty list of folders is valid and gives an empty answer.
  EXPECT_EQ(call("read_dir", {{"paths", Json::array()}}).value(), Json::array());
  EXPECT_EQ(error_of("read_dir", {{"paths", home.path()}}),
            "invalid argument \"paths\" for read_dir: expected an array of strings, found string");
  // A wrong element fails the whole call, unlike a folder that cannot be read, which only fails in
  // its own place.
  EXPECT_EQ(error_of("read_dir", {{"paths", Json::array({home.path(), 3})}}),
            "invalid argument \"paths\" for read_dir: expected an array of strings, found number");
}

TEST_F(FsServiceTest, LinesAreHandedOutByResourceIdUntilTheEnd) {
  // Covers the line rules in one file: the leading mark is dropped, the carriage return goes with
  // the newline, a bad byte is replaced, a mark at the start of a later line is kept, and the last
  // line counts without a newline.
  put_file(home / "t.txt", "\xEF\xBB\xBFuno\r\ndos \xFF\n\xEF\xBB\xBFtres");
  auto rid = call("read_text_file_lines", {{"path", home / "t.txt"}});
  ASSERT_TRUE(rid) << rid.error().describe();
  ASSERT_TRUE(rid->is_number_unsigned());
  std::vector<Json> lines;
  // Three lines and then one call for the end, which is reported as a null line and not as an
  // error.
  for (int i = 0; i < 4; ++i) {
    auto next = call("read_text_file_lines_next", {{"rid", *rid}});
    ASSERT_TRUE(next) << next.error().describe();
    lines.push_back((*next)["line"]);
  }
  EXPECT_EQ(lines, (std::vector<Json>{"uno", "dos \xEF\xBF\xBD", "\xEF\xBB\xBFtres", nullptr}));
  // The end released the reader.
  EXPECT_EQ(error_of("read_text_file_lines_next", {{"rid", *rid}}),
            "unknown resource id: " + std::to_string(rid->get<std::uint64_t>()));
}

TEST_F(FsServiceTest, LineReadersAreSeparateAndCanBeClosedEarly) {
  put_file(home / "a.txt", "a1\na2\n");
  put_file(home / "b.txt", "b1\n");
  auto a = call("read_text_file_lines", {{"path", home / "a.txt"}}).value();
  auto b = call("read_text_file_lines", {{"path", home / "b.txt"}}).value();
  ASSERT_NE(a, b);
  // The two readers are called in turn to show that each keeps its own position: a goes on with a2
  // after b has been read.
  EXPECT_EQ(call("read_text_file_lines_next", {{"rid", a}}).value()["line"], "a1");
  EXPECT_EQ(call("read_text_file_lines_next", {{"rid", b}}).value()["line"], "b1");
  EXPECT_EQ(call("read_text_file_lines_next", {{"rid", a}}).value()["line"], "a2");
  EXPECT_TRUE(service.close_resource(a.get<std::uint64_t>()));
  // Closing forgets the id, so a second close reports false instead of failing.
  EXPECT_FALSE(service.close_resource(a.get<std::uint64_t>()));
  EXPECT_FALSE(call("read_text_file_lines_next", {{"rid", a}}));
  // Closing a leaves b usable. Its next line is null because the newline after b1 ends that line
  // and does not start an empty one.
  EXPECT_TRUE(call("read_text_file_lines_next", {{"rid", b}}).value()["line"].is_null());
}

TEST_F(FsServiceTest, AFailedLineReleasesTheReader) {
  put_file(home / "largo.txt", std::string(fs_ops::LineReader::kMaxLineBytes + 2, 'x') + "\nfin\n");
  // Opening succeeds because the length is only found out when the line is asked for.
  auto rid = call("read_text_file_lines", {{"path", home / "largo.txt"}}).value();
  EXPECT_EQ(error_of("read_text_file_lines_next", {{"rid", rid}}), "line is longer than 1048576 bytes");
  // After the failure the id is gone, so the line "fin" behind the long one cannot be reached by
  // asking again.
  EXPECT_TRUE(error_of("read_text_file_lines_next", {{"rid", rid}}).starts_with("unknown resource id"));
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

// The window's real scopes: the home folder by the main window's table, one notes folder deeper.
TEST(FsServiceScopes, NoCallRemovesOrRenamesAScopeRootOrAFolderHoldingOne) {
  TempFolder home;
  make_folder(home / "clases");
  make_folder(home / "clases/notas");
  make_folder(home / "clases/notas/sub");
  put_file(home / "clases/notas/a.md", "a");
  FileScopes scopes(home.path());
  // Adds a second root below the home. That makes clases a folder holding a root, though it is not
  // one itself.
  scopes.allow_tree(home / "clases/notas");
  const config::CommandGrant grant{{"$HOME", "$HOME/**"}};
  // Both functions hold scopes and grant by reference, so those two must outlive the check.
  ScopeCheck check{
      .root_of = [&](std::string_view path) { return scopes.admitting_root(grant, path); },
      .is_protected = [&](std::string_view path) { return scopes.is_protected(grant, path); },
  };
  FsService service;
  const std::string reason = " (a folder the program was given, or one holding it)";

  struct Row {
    const char* command;
    Json args;
    std::string sent;
  };
  // Covers the two roots and the folder between them. The home is also sent with a trailing slash,
  // which must not get round the comparison and is kept in the reported path.
  const Row refused[] = {
      {"remove", {{"path", home.path()}, {"recursive", true}}, home.path()},
      {"remove", {{"path", home.path() + "/"}, {"recursive", true}}, home.path() + "/"},
      {"remove", {{"path", home / "clases"}, {"recursive", true}}, home / "clases"},
      {"remove", {{"path", home / "clases/notas"}, {"recursive", true}}, home / "clases/notas"},
      {"rename", {{"oldPath", home / "clases/notas"}, {"newPath", home / "otras"}}, home / "clases/notas"},
      {"rename", {{"oldPath", home / "clases"}, {"newPath", home / "clases2"}}, home / "clases"},
  };
  for (const Row& row : refused) {
    auto result = service.call(row.command, row.args, check);
    ASSERT_FALSE(result) << row.args.dump();
    EXPECT_EQ(result.error().describe(), "forbidden path: " + row.sent + reason);
  }
  // The note survives the recursive removals, so the refusal comes before any content is deleted.
  EXPECT_EQ(file_content(home / "clases/notas/a.md"), "a");

  // Inside the roots the tables hold as before.
  ASSERT_TRUE(
      service.call("rename", {{"oldPath", home / "clases/notas/sub"}, {"newPath", home / "clases/notas/s2"}}, check));
  ASSERT_TRUE(service.call("remove", {{"path", home / "clases/notas/a.md"}}, check));
  // Uses the name given by the rename above, so the order of these calls matters. Afterwards the
  // notes folder is empty but still there, since only things inside the root were removed.
  ASSERT_TRUE(service.call("remove", {{"path", home / "clases/notas/s2"}, {"recursive", true}}, check));
  EXPECT_TRUE(names_in(home / "clases/notas").empty());
}

// A folder of the home is swapped with a link to a folder outside, over and over, while reads
// and writes go to a note inside it: a call may fail, but none may read or write outside.
TEST(FsServiceRace, AFolderSwappedForALinkNeverLeadsACallOutside) {
  TempFolder home;
  TempFolder outside;
  make_folder(home / "notas");
  put_file(home / "notas/n.md", "dentro");
  put_file(outside / "n.md", "fuera");
  make_symlink(outside.path(), home / "cambio");
  FsService service;
  ScopeCheck check{
      .root_of = [&](std::string_view path) -> std::optional<std::string> {
        if (path == home.path() || path.starts_with(home.path() + "/")) return home.path();
        return std::nullopt;
      },
      .is_protected = [&](std::string_view path) { return path == home.path(); },
  };

  // Shared by both threads: the main one sets stop, the swapper counts its successes in swaps.
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    const std::string a = home / "notas";
    const std::string b = home / "cambio";
    while (!stop) {
      // The exchange swaps both names in one atomic step, so notas always exists and is at one
      // moment the real folder and at the next a link to the outside. A path checked before the
      // swap can therefore lead elsewhere when it is opened.
      if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  int reads_outside = 0;
  // The loop has no fatal assertion, since returning early would destroy a thread that is still
  // running and end the process. The repeated write to w.md covers replacing a file, and the
  // numbered names cover creating one.
  for (int i = 0; i < 1000; ++i) {
    auto text = service.call("read_text_file", {{"path", home / "notas/n.md"}}, check);
    // A failed read is allowed and skipped. Only a success with the outside text counts, which is
    // why the two notes share a name but differ in content.
    if (text && *text == "fuera") ++reads_outside;
    (void)service.call("write_text_file", {{"path", home / "notas/w.md"}, {"data", "escrito"}}, check);
    (void)service.call("write_text_file",
                       {{"path", home / "notas/c" + std::to_string(i) + ".md"}, {"data", "nuevo"}, {"createNew", true}},
                       check);
  }
  stop = true;
  // The thread uses local variables by reference, so it has to finish before they go, and the
  // folders have to be still before they are examined.
  swapper.join();
  // Without at least one swap the checks below would hold for a folder that never changed and
  // would prove nothing.
  EXPECT_GT(swaps.load(), 0);
  EXPECT_EQ(reads_outside, 0);
  // A write that followed the link would have left w.md or one of the numbered notes here.
  EXPECT_EQ(names_in(outside.path()), (std::set<std::string>{"n.md"}));
  EXPECT_EQ(file_content(outside / "n.md"), "fuera");
}

}  // namespace
}  // namespace shell
