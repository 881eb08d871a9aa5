// The notes-folder grant and the recycle bin, on real folders with a home and a data folder of
// the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>

#include "fs_test_support.h"
#include "shell/os/canonical_path.h"
#include "shell/os/trash.h"
#include "src/comandos.h"
#include "src/papelera.h"
#include "src/papelera_permisos.h"
#include "src/ventanas.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;
using shell::testing::file_content;
using shell::testing::is_symlink;
using shell::testing::make_folder;
using shell::testing::make_symlink;
using shell::testing::put_file;
using shell::testing::TempFolder;
using testing_support::FakeApp;
using testing_support::ReplyCapture;

const std::string kNotRecycled(tessaro::kNotRecycled);
const std::string kOutsideHome(tessaro::kOutsideHome);
const std::string kNotFound(tessaro::kNotesFolderNotFound);

/// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  // A copy would put the old value back a second time, possibly over a newer one.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  // Empty means the variable was not set before, and the destructor then removes it rather than
  // leaving an empty value.
  std::optional<std::string> old_;
};

/// Everything below a folder: kind, content and link target per relative path.
std::map<std::string, std::string> tree_of(const std::string& folder) {
  std::map<std::string, std::string> tree;
  // Links to folders are listed but not entered. A missing folder makes the iterator throw, so
  // callers need the folder to exist.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string relative = std::filesystem::relative(entry.path(), folder).string();
    // Links are tested first because is_directory follows them: a link to a folder would otherwise
    // be recorded as a plain folder.
    if (entry.is_symlink()) tree[relative] = "link:" + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_directory()) tree[relative] = "folder";
    else tree[relative] = "file:" + file_content(entry.path().string());
  }
  return tree;
}

// Gives each test a home with one note, a folder outside that home and a data folder that receives
// the trash. `grant` fills both `scopes` and `granted`, while `recycle` is handed only `granted`,
// so a test can check file access and the right to recycle separately.
class NotesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    make_folder(notes);
    put_file(notes + "/a.md", "nota a");
    make_folder(outside.path() + "/afuera");
    put_file(outside.path() + "/afuera/x.md", "de afuera");
  }
  std::expected<void, std::string> grant(const std::string& path) {
    return tessaro::allow_notes_folder(path, scopes, granted);
  }
  // `bound` plays the part of a window's own folder; left empty, the grants decide.
  std::expected<void, std::string> recycle(const std::string& path, const std::string& root,
                                           std::optional<std::string> bound = std::nullopt) {
    return tessaro::recycle_entry(path, root, bound, granted);
  }
  // Printed trees of the three folders, to compare before and after a call. They show names,
  // contents and link targets, but not times or permissions.
  std::map<std::string, std::string> everything() {
    return {{"home", testing::PrintToString(tree_of(home.path()))},
            {"data", testing::PrintToString(tree_of(data.path()))},
            {"outside", testing::PrintToString(tree_of(outside.path()))}};
  }
  std::string trash(const std::string& rest) { return data.path() + "/Trash/" + rest; }

  // The order of these members matters. The variables, `notes` and `scopes` are built from the
  // folder paths, so the folders come first; at the end the variables are put back before the
  // folders go.
  TempFolder home;
  TempFolder data;
  TempFolder outside;
  ScopedVariable home_variable{"HOME", home.path()};
  // Sends the trash to `data`/Trash, so that a test does not touch the trash of the user who runs
  // it.
  ScopedVariable data_variable{"XDG_DATA_HOME", data.path()};
  std::string notes = home / "notas";
  shell::FileScopes scopes{home.path()};
  tessaro::GrantedNotesFolders granted;
};

TEST_F(NotesFolder, GrantRefusals) {
  put_file(home / "archivo.md", "no soy carpeta");
  // The link lies inside the home folder but its target does not.
  make_symlink(outside.path() + "/afuera", home / "enlace-afuera");
  struct Case { std::string path; std::string error; };
  const Case cases[] = {
      {"notas", kNotFound},                                  // relative
      {"~/notas", kNotFound},
      {notes + "/../notas", kNotFound},                      // ".." even where it resolves inside
      {home / "falta", kNotFound},
      {home / "archivo.md", kNotFound},                      // a file
      {outside.path() + "/afuera", kOutsideHome},
      {home / "enlace-afuera", kOutsideHome},                // the canonical form decides
      {"/", kOutsideHome},
  };
  for (const auto& c : cases) {
    auto answer = grant(c.path);
    ASSERT_FALSE(answer) << c.path;
    EXPECT_EQ(answer.error(), c.error) << c.path;
    // Asks with the canonical path because that is the form the grants keep. Asking with the
    // link's own path would pass even if its target had been granted by mistake.
    EXPECT_FALSE(granted.holds(shell::canonical_or_given(c.path))) << c.path;
  }
  // The table tried this folder twice, directly and through the link; neither refusal may have
  // widened the scope.
  EXPECT_FALSE(scopes.app_scope_admits(outside.path() + "/afuera/x.md"));
}

TEST_F(NotesFolder, GrantAddsTheFolderAsSentAndCanonicalWithAllBelowIt) {
  // The grant is asked for through a link, so the scope has to admit both the spelling that was
  // sent and the real folder.
  make_symlink(notes, home / "enlace");
  ASSERT_TRUE(grant(home / "enlace"));
  EXPECT_TRUE(scopes.app_scope_admits(notes));
  EXPECT_TRUE(scopes.app_scope_admits(notes + "/sub/b.md"));
  EXPECT_TRUE(scopes.app_scope_admits(home / "enlace/b.md"));
  EXPECT_FALSE(scopes.app_scope_admits(home / "otra/b.md"));
  EXPECT_TRUE(granted.holds(notes));
  EXPECT_FALSE(granted.holds(home / "enlace"));  // only canonical forms are kept

  // The home folder itself may be the notes folder; a second grant is harmless.
  EXPECT_TRUE(grant(home.path()));
  // The slash at the end makes another spelling of the same folder.
  EXPECT_TRUE(grant(home.path() + "/"));
  EXPECT_TRUE(granted.holds(home.path()));
}

TEST_F(NotesFolder, RefusedRecyclingChangesNothing) {
  make_folder(home / "otra");
  put_file(home / "otra/b.md", "b");
  put_file(notes + "/informe.pdf", "%PDF");
  make_symlink(outside.path() + "/afuera", notes + "/enlace");
  make_symlink(outside.path() + "/afuera", notes + "/carpeta-enlazada");
  ASSERT_TRUE(grant(notes));
  ASSERT_TRUE(grant(home.path()));  // granted, so the home rule itself is what refuses it below

  struct Case { const char* why; std::string path; std::string root; };
  // A grant does not carry down to folders below it: the home folder is granted here, yet `otra`
  // inside it is still refused as a root. The two links share one target, but one is tried as a
  // step in the path and the other as the entry itself.
  const Case cases[] = {
      {"the notes folder itself", notes, notes},
      {"the home folder as root", home / "otra/b.md", home.path()},
      {"a root not granted", home / "otra/b.md", home / "otra"},
      {"an entry outside the root", home / "otra/b.md", notes},
      {"an entry reached through a link out of the root", notes + "/enlace/x.md", notes},
      {"a pdf", notes + "/informe.pdf", notes},
      {"a link to a folder", notes + "/carpeta-enlazada", notes},
      {"a missing note", notes + "/falta.md", notes},
      {"a relative path", "notas/a.md", notes},
      {"a relative root", notes + "/a.md", "notas"},
      {"a path ending in ..", notes + "/sub/..", notes},
      {"the file system root as root", "/a.md", "/"},
  };
  // Taken once all files and links are in place, so any later difference comes from the calls.
  auto before = everything();
  for (const auto& c : cases) {
    auto answer = recycle(c.path, c.root);
    ASSERT_FALSE(answer) << c.why;
    EXPECT_EQ(answer.error(), kNotRecycled) << c.why;
  }
  // The data folder is part of the comparison, so a refused call may not leave even an empty Trash
  // folder behind.
  EXPECT_EQ(everything(), before);
}

TEST_F(NotesFolder, NoteMovesIntoTheHomeTrashWithItsInfoFile) {
  ASSERT_TRUE(grant(notes));
  // The space, ñ, # and % must stay as they are in the trashed file's name but be escaped in the
  // info file's Path.
  std::string named = notes + "/mi nota ñ#%.md";
  put_file(named, "con nombre raro");
  // The clock is read on both sides of the call because a second may tick over while it runs.
  std::time_t started = std::time(nullptr);
  ASSERT_TRUE(recycle(named, notes));
  std::time_t ended = std::time(nullptr);

  EXPECT_FALSE(std::filesystem::exists(named));
  EXPECT_EQ(file_content(trash("files/mi nota ñ#%.md")), "con nombre raro");
  std::string info = file_content(trash("info/mi nota ñ#%.md.trashinfo"));
  std::smatch parts;
  // regex_match needs the whole text to fit, so an extra line fails. The dot does not match a line
  // feed, which keeps each capture on its own line.
  ASSERT_TRUE(std::regex_match(info, parts, std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(.*)\n"))) << info;
  // The temporary folder's name is not known beforehand, so it goes through the escaping function,
  // while the note's name is spelled out. ñ is the two bytes C3 B1 in UTF-8, hence %C3%B1.
  EXPECT_EQ(parts[1].str(), shell::escape_trash_path(notes) + "/mi%20nota%20%C3%B1%23%25.md");
  EXPECT_EQ(parts[1].str().find(' '), std::string::npos);
  // Local time, second resolution: one of the seconds the call lasted.
  bool within = false;
  for (std::time_t t = started; t <= ended; ++t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    within = within || parts[2].str() == text;
  }
  EXPECT_TRUE(within) << parts[2].str();

  struct stat info_stat {};
  ASSERT_EQ(::stat(trash("info").c_str(), &info_stat), 0);
  // The mask drops the file type bits. Only the owner may enter the folder, since info files
  // reveal where notes were kept.
  EXPECT_EQ(info_stat.st_mode & 0777, 0700u);
}

TEST_F(NotesFolder, FoldersMoveWholeAndExtensionsMatchInAnyCase) {
  ASSERT_TRUE(grant(notes));
  make_folder(notes + "/sub");
  put_file(notes + "/sub/Nota.MD", "n");
  // Not a note by its extension, but it moves with its folder: the extension rule applies to the
  // entry named in the call, not to what lies below it.
  put_file(notes + "/sub/datos.bin", "d");
  put_file(notes + "/Plan.Markdown", "p");
  put_file(notes + "/lista.TXT", "l");
  ASSERT_TRUE(recycle(notes + "/Plan.Markdown", notes));
  ASSERT_TRUE(recycle(notes + "/lista.TXT", notes));
  ASSERT_TRUE(recycle(notes + "/sub", notes));
  // The full tree is compared, so names must keep their upper and lower case, and nothing else,
  // such as an info file, may land in files/.
  EXPECT_EQ(tree_of(trash("files")), (std::map<std::string, std::string>{{"Plan.Markdown", "file:p"},
                                                                         {"lista.TXT", "file:l"},
                                                                         {"sub", "folder"},
                                                                         {"sub/Nota.MD", "file:n"},
                                                                         {"sub/datos.bin", "file:d"}}));
  EXPECT_EQ(tree_of(notes), (std::map<std::string, std::string>{{"a.md", "file:nota a"}}));
}

TEST_F(NotesFolder, ALinkIsRecycledAsTheLinkAndItsTargetStays) {
  ASSERT_TRUE(grant(notes));
  // The link's own name ends in .md, which lets it count as a note; its target lies outside the
  // granted folder.
  make_symlink(outside.path() + "/afuera/x.md", notes + "/notas.md");
  ASSERT_TRUE(recycle(notes + "/notas.md", notes));
  EXPECT_TRUE(is_symlink(trash("files/notas.md")));
  EXPECT_EQ(file_content(outside.path() + "/afuera/x.md"), "de afuera");
  // symlink_status looks at the link itself, whereas exists on the bare path would follow it and
  // depend on the target too.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(notes + "/notas.md")));
}

TEST_F(NotesFolder, AParentReachedThroughALinkIsCheckedCanonically) {
  make_folder(notes + "/real");
  put_file(notes + "/real/b.md", "b");
  // The link lies in the home folder, beside the notes folder, so the path sent below does not
  // begin with the root.
  make_symlink(notes + "/real", home / "atajo");
  ASSERT_TRUE(grant(notes));
  ASSERT_TRUE(recycle(home / "atajo/b.md", notes));  // really inside the notes folder
  EXPECT_EQ(file_content(trash("files/b.md")), "b");
  std::string info = file_content(trash("info/b.md.trashinfo"));
  // The info file records the real location, not the way through `atajo`, so restoring does not
  // depend on that link.
  EXPECT_NE(info.find("Path=" + shell::escape_trash_path(notes + "/real/b.md") + "\n"), std::string::npos) << info;
}

TEST_F(NotesFolder, TakenNamesAreNeverReplaced) {
  ASSERT_TRUE(grant(notes));
  make_folder(notes + "/otra");
  put_file(notes + "/otra/a.md", "otra a");
  // A trashed file whose info file is gone is still someone's data.
  make_folder(data.path() + "/Trash");
  make_folder(trash("files"));
  // Takes number 2 in files/ without an entry in info/, so looking at info/ alone would not show
  // that the name is in use.
  put_file(trash("files/a.md.2"), "huérfano");

  ASSERT_TRUE(recycle(notes + "/a.md", notes));
  // a.md was taken by the call before and a.md.2 by the orphan, so this note becomes a.md.3, and
  // its info file carries the same number.
  ASSERT_TRUE(recycle(notes + "/otra/a.md", notes));
  EXPECT_EQ(file_content(trash("files/a.md")), "nota a");
  EXPECT_EQ(file_content(trash("files/a.md.2")), "huérfano");
  EXPECT_EQ(file_content(trash("files/a.md.3")), "otra a");
  EXPECT_TRUE(std::filesystem::exists(trash("info/a.md.trashinfo")));
  // An info file with this name would wrongly describe the orphan as the note from `otra`.
  EXPECT_FALSE(std::filesystem::exists(trash("info/a.md.2.trashinfo")));
  EXPECT_TRUE(std::filesystem::exists(trash("info/a.md.3.trashinfo")));
}

TEST_F(NotesFolder, AFailedMoveLeavesTheEntryAndNoInfoFile) {
  ASSERT_TRUE(grant(notes));
  make_folder(data.path() + "/Trash");
  make_folder(trash("info"));
  put_file(trash("files"), "no soy carpeta");  // the rename into files/ fails after the info is written
  // info/ already exists in this picture, so the only trace a failed call could leave there is its
  // info file, which must be gone again.
  auto before = everything();
  auto answer = recycle(notes + "/a.md", notes);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), kNotRecycled);
  EXPECT_EQ(everything(), before);
}

TEST_F(NotesFolder, AnotherFileSystemIsRefusedNotCopied) {
  struct stat shm {}, tmp {};
  // Equal device numbers would mean one file system, where the rename simply works and there is
  // nothing to test.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(data.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on a file system other than the temporary folder's";
  }
  std::string pattern = "/dev/shm/tessaro-trash-XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs the string's own buffer, and
  // `pattern` is the real path from here on.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // Overrides the fixture's value for this test only. It is destroyed first and puts `data` back,
  // and then the fixture restores the value from before the test.
  ScopedVariable elsewhere{"XDG_DATA_HOME", pattern};
  ASSERT_TRUE(grant(notes));
  auto answer = recycle(notes + "/a.md", notes);
  EXPECT_FALSE(answer);
  EXPECT_EQ(file_content(notes + "/a.md"), "nota a");
  // tree_of throws on a missing folder, so these lines also require that both trash folders were
  // created. Empty means that neither a partial copy nor an info file stayed.
  EXPECT_TRUE(tree_of(pattern + "/Trash/files").empty());
  EXPECT_TRUE(tree_of(pattern + "/Trash/info").empty());
  std::filesystem::remove_all(pattern);
}

TEST_F(NotesFolder, ABoundFolderStandsForTheGrant) {
  // Lies outside the home folder, so `grant` would refuse it; only the third argument can make it
  // a valid root.
  std::string other = outside.path() + "/afuera";
  // A folder window's own folder: no grant, and not inside the home folder.
  ASSERT_TRUE(recycle(other + "/x.md", other, other));
  EXPECT_EQ(file_content(trash("files/x.md")), "de afuera");
  // The root must be that folder, and the bound folder must not be the home folder.
  ASSERT_TRUE(grant(notes));
  // `notes` is granted and would do as a root on its own. A bound folder replaces the grants
  // instead of adding to them.
  EXPECT_FALSE(recycle(notes + "/a.md", notes, other));
  // Root and bound folder agree here, so the refusal comes from the home rule alone.
  EXPECT_FALSE(recycle(notes + "/a.md", home.path(), home.path()));
  EXPECT_EQ(file_content(notes + "/a.md"), "nota a");
}

TEST(NoteExtension, MdMarkdownAndTxtInAnyCase) {
  struct Case { const char* path; bool note; };
  // Only the part after the last dot counts, so x.tar.md is a note. It must match whole, which
  // rules out a.mdx, and a slash at the end of the path is ignored.
  const Case cases[] = {
      {"/n/a.md", true}, {"/n/A.MD", true}, {"/n/plan.Markdown", true}, {"/n/lista.txt", true},
      {"/n/x.tar.md", true}, {"/n/a.md/", true},
      {"/n/.md", false},     // a leading dot alone is no extension
      {"/n/a.", false}, {"/n/a.pdf", false}, {"/n/md", false}, {"/n/a.mdx", false},
      {"/n/..", false}, {"/", false}, {"/n/a.m d", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tessaro::has_note_extension(c.path), c.note) << c.path;
}

TEST(TrashInfo, PathIsEscapedAndTheDateIsLocalTime) {
  struct Case { const char* path; const char* escaped; };
  // Slashes stay, since they separate folders, and other reserved bytes become uppercase hex
  // pairs: a backslash is %5C. Escaping the line feed as %0A keeps Path on a single line of the
  // info file.
  const Case cases[] = {
      {"/home/ana/notas/a.md", "/home/ana/notas/a.md"},
      {"/home/ana/mi nota.md", "/home/ana/mi%20nota.md"},
      {"/n/año.md", "/n/a%C3%B1o.md"},
      {"/n/50%#?&=+;:@$,.md", "/n/50%25%23%3F%26%3D%2B%3B%3A%40%24%2C.md"},
      {"/n/-_.!~*'().md", "/n/-_.!~*'().md"},
      {"/n/a\\b\n.md", "/n/a%5Cb%0A.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::escape_trash_path(c.path), c.escaped) << c.path;

  const char* old = std::getenv("TZ");
  // Copied because the setenv below may invalidate `old`. An empty optional records that TZ was
  // not set.
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TZ", "<-03>3", 1);  // three hours behind UTC
  ::tzset();
  // Time 0 is midnight UTC on 1 January 1970; three hours earlier is 21:00 on 31 December 1969. In
  // a TZ value a positive offset means west of Greenwich, so the 3 is subtracted.
  EXPECT_EQ(shell::trash_info_text("/n/a b.md", 0),
            "[Trash Info]\nPath=/n/a%20b.md\nDeletionDate=1969-12-31T21:00:00\n");
  // The zone belongs to the whole process, so it must be put back for later tests, and tzset makes
  // the C library read it again.
  if (saved) ::setenv("TZ", saved->c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

// Repeats the work on the same folders, but through the command table. The commands use the grants
// held in the app's state and the app's own file scopes, so calling the inherited `grant` has no
// effect on them.
class NotesFolderCommands : public NotesFolder {
 protected:
  void SetUp() override {
    // This override hides the base version, which creates the note and the outside folder, so it
    // has to be called here.
    NotesFolder::SetUp();
    ASSERT_TRUE(app.state().manage(ventanas));
    ASSERT_TRUE(app.state().manage(shared_grants));
  }
  shell::CommandReply send(const std::string& name, Json args, const std::string& window = "main") {
    ReplyCapture capture;
    // True is expected even for a command that then fails: the failure travels in the reply, not
    // in this result.
    EXPECT_TRUE(tessaro::dispatch_command({name, std::move(args), window, &app, capture.replier()}));
    // If no reply was captured, this stands in as an error, so the caller's checks fail with a
    // readable text instead of reading an empty optional.
    return capture.wait().value_or(shell::CommandReply::error("no reply"));
  }
  // The base fixture is built first, so HOME and XDG_DATA_HOME already point at the test's folders
  // when the app is created.
  FakeApp app{home.path()};
  std::shared_ptr<tessaro::Ventanas> ventanas = std::make_shared<tessaro::Ventanas>();
  // The app's state gets this same object, and `ventanas` likewise, so a test can change what the
  // commands see.
  std::shared_ptr<tessaro::GrantedNotesFolders> shared_grants = std::make_shared<tessaro::GrantedNotesFolders>();
};

TEST_F(NotesFolderCommands, GrantThenTrashThroughTheCommandTable) {
  auto refused = send("editor_trash_entry", {{"path", notes + "/a.md"}, {"root", notes}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, kNotRecycled);  // not granted yet

  auto granted_reply = send("editor_notes_folder_allow", {{"path", notes}});
  ASSERT_TRUE(granted_reply.ok) << granted_reply.value.dump();
  EXPECT_TRUE(granted_reply.value.is_null());
  EXPECT_TRUE(app.file_scopes().app_scope_admits(notes + "/a.md"));

  auto trashed = send("editor_trash_entry", {{"path", notes + "/a.md"}, {"root", notes}});
  ASSERT_TRUE(trashed.ok) << trashed.value.dump();
  EXPECT_TRUE(trashed.value.is_null());
  EXPECT_EQ(file_content(trash("files/a.md")), "nota a");

  // The note is already in the trash. A missing note and a missing grant get the same text.
  auto again = send("editor_trash_entry", {{"path", notes + "/a.md"}, {"root", notes}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.value, kNotRecycled);

  auto outside_home = send("editor_notes_folder_allow", {{"path", outside.path()}});
  EXPECT_EQ(outside_home.value, kOutsideHome);
}

TEST_F(NotesFolderCommands, TheCallersBoundFolderIsReadFromTheRegistry) {
  std::string other = outside.path() + "/afuera";
  // Nothing is granted and the folder lies outside the home folder, so success below can only come
  // from this entry, found by the label of the calling window.
  ventanas->with_data([&](tessaro::RegistryData& data) { data.folder_windows["carpeta-1"] = other; });
  EXPECT_TRUE(send("editor_trash_entry", {{"path", other + "/x.md"}, {"root", other}}, "carpeta-1").ok);
  EXPECT_EQ(file_content(trash("files/x.md")), "de afuera");
}

TEST_F(NotesFolderCommands, ArgumentsAreReadInOrder) {
  struct Case { const char* command; Json args; const char* error; };
  // Each list of arguments is good up to the one named in the error. A null path counts as a wrong
  // type, not as a missing key.
  const Case cases[] = {
      {"editor_trash_entry", Json::object(),
       "invalid args `path` for command `editor_trash_entry`: command editor_trash_entry missing required key path"},
      {"editor_trash_entry", {{"path", notes + "/a.md"}},
       "invalid args `root` for command `editor_trash_entry`: command editor_trash_entry missing required key root"},
      {"editor_trash_entry", {{"path", notes + "/a.md"}, {"root", 1}},
       "invalid args `root` for command `editor_trash_entry`: invalid type: integer `1`, expected a string"},
      {"editor_notes_folder_allow", {{"path", nullptr}},
       "invalid args `path` for command `editor_notes_folder_allow`: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto reply = send(c.command, c.args);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, c.error);
  }
  // The calls with a good path and a bad root must not have moved the note.
  EXPECT_EQ(file_content(notes + "/a.md"), "nota a");
}

}  // namespace
