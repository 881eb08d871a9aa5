// The recycle bin, on real folders with a home and a data folder of the test's own.
#include "src/recycle_bin/papelera.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <thread>

#include "shell/os/trash.h"
#include "shell/services/fs_ops.h"
#include "src/app/command_table.h"
#include "src/window_registry/ventanas.h"
#include "support/fake_app.h"
#include "support/notes_folder.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;
using shell::testing::file_content;
using shell::testing::is_symlink;
using shell::testing::make_folder;
using shell::testing::make_symlink;
using shell::testing::put_file;
using testing_support::FakeApp;
using testing_support::NotesFolder;
using testing_support::ReplyCapture;
using testing_support::ScopedVariable;
using testing_support::tree_of;

// Cases refused for different reasons are all compared with this one message, so the answer never
// tells the caller which rule refused.
const std::string kNotRecycled(tessaro::kNotRecycled);
const std::string kOutsideHome(tessaro::kOutsideHome);

// The snapshot is compared once, after the loop, so a case that moved something fails the last
// check without being named. The cases themselves are told apart by their `why` text.
TEST_F(NotesFolder, RefusedRecyclingChangesNothing) {
  make_folder(home / "otra");
  put_file(home / "otra/b.md", "b");
  put_file(notes + "/informe.pdf", "%PDF");
  make_symlink(outside.path() + "/afuera", notes + "/enlace");
  make_symlink(outside.path() + "/afuera", notes + "/carpeta-enlazada");
  ASSERT_TRUE(grant(notes));
  ASSERT_TRUE(grant(home.path()));  // granted, so the home rule itself is what refuses it below

  struct Case {
    const char* why;
    std::string path;
    std::string root;
  };
  // Every row must fail by its own rule. `otra` lies below the granted home folder and is still
  // refused as a root, so a grant covers the folder it names and not the ones below it.
  // `enlace/x.md` does exist at the link's target, so it is refused for where it leads and not for
  // being missing.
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
  auto before = everything();
  for (const auto& c : cases) {
    auto answer = recycle(c.path, c.root);
    ASSERT_FALSE(answer) << c.why;
    EXPECT_EQ(answer.error(), kNotRecycled) << c.why;
  }
  EXPECT_EQ(everything(), before);
}

TEST_F(NotesFolder, NoteMovesIntoTheHomeTrashWithItsInfoFile) {
  ASSERT_TRUE(grant(notes));
  // The name mixes a space, a non-ASCII letter, "#" and "%", which must stay as they are in files/
  // and be escaped in the info file.
  std::string named = notes + "/mi nota ñ#%.md";
  put_file(named, "con nombre raro");
  std::time_t started = std::time(nullptr);
  ASSERT_TRUE(recycle(named, notes));
  std::time_t ended = std::time(nullptr);

  EXPECT_FALSE(std::filesystem::exists(named));
  EXPECT_EQ(file_content(trash("files/mi nota ñ#%.md")), "con nombre raro");
  std::string info = file_content(trash("info/mi nota ñ#%.md.trashinfo"));
  std::smatch parts;
  // regex_match must cover the whole text and "." does not match a newline, so this also checks
  // that there are three lines, in this order, with nothing after the last newline.
  ASSERT_TRUE(std::regex_match(info, parts, std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(.*)\n"))) << info;
  // The end is written out by hand so the escaping is not checked only against itself: space is
  // %20, ñ is its two UTF-8 bytes %C3%B1, "#" is %23 and "%" is %25. The folder part changes from
  // run to run, so it goes through the helper.
  EXPECT_EQ(parts[1].str(), shell::escape_trash_path(notes) + "/mi%20nota%20%C3%B1%23%25.md");
  EXPECT_EQ(parts[1].str().find(' '), std::string::npos);
  // Local time, second resolution: one of the seconds the call lasted.
  bool within = false;
  // If the call starts in second 10 and ends in second 11, both texts are accepted. A single clock
  // reading would fail now and then at the turn of a second.
  for (std::time_t t = started; t <= ended; ++t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    within = within || parts[2].str() == text;
  }
  EXPECT_TRUE(within) << parts[2].str();

  struct stat info_stat{};
  ASSERT_EQ(::stat(trash("info").c_str(), &info_stat), 0);
  // The mask drops the file type bits. Only the owner may list or enter the folder, since info
  // files reveal names and original places.
  EXPECT_EQ(info_stat.st_mode & 0777, 0700u);
}

TEST_F(NotesFolder, FoldersMoveWholeAndExtensionsMatchInAnyCase) {
  ASSERT_TRUE(grant(notes));
  make_folder(notes + "/sub");
  put_file(notes + "/sub/Nota.MD", "n");
  // The extension rule is applied to the entry named in the call, not to what a folder holds, so
  // this file goes along with `sub`.
  put_file(notes + "/sub/datos.bin", "d");
  put_file(notes + "/Plan.Markdown", "p");
  put_file(notes + "/lista.TXT", "l");
  ASSERT_TRUE(recycle(notes + "/Plan.Markdown", notes));
  ASSERT_TRUE(recycle(notes + "/lista.TXT", notes));
  ASSERT_TRUE(recycle(notes + "/sub", notes));
  EXPECT_EQ(tree_of(trash("files")), (std::map<std::string, std::string>{{"Plan.Markdown", "file:p"},
                                                                         {"lista.TXT", "file:l"},
                                                                         {"sub", "folder"},
                                                                         {"sub/Nota.MD", "file:n"},
                                                                         {"sub/datos.bin", "file:d"}}));
  EXPECT_EQ(tree_of(notes), (std::map<std::string, std::string>{{"a.md", "file:nota a"}}));
}

TEST_F(NotesFolder, ALinkIsRecycledAsTheLinkAndItsTargetStays) {
  ASSERT_TRUE(grant(notes));
  // The target lies outside the root, yet the call succeeds: the link's own place and name are
  // what count, and its target is neither followed nor moved.
  make_symlink(outside.path() + "/afuera/x.md", notes + "/notas.md");
  ASSERT_TRUE(recycle(notes + "/notas.md", notes));
  EXPECT_TRUE(is_symlink(trash("files/notas.md")));
  EXPECT_EQ(file_content(outside.path() + "/afuera/x.md"), "de afuera");
  // symlink_status looks at the link itself, so a link left behind would be seen even if its
  // target were gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(notes + "/notas.md")));
}

TEST_F(NotesFolder, AParentReachedThroughALinkIsCheckedCanonically) {
  make_folder(notes + "/real");
  put_file(notes + "/real/b.md", "b");
  // By its text the path is outside the root. Only after its parent is resolved does it turn out
  // to be notes/real/b.md.
  make_symlink(notes + "/real", home / "atajo");
  ASSERT_TRUE(grant(notes));
  ASSERT_TRUE(recycle(home / "atajo/b.md", notes));  // really inside the notes folder
  EXPECT_EQ(file_content(trash("files/b.md")), "b");
  std::string info = file_content(trash("info/b.md.trashinfo"));
  // The info file must hold the resolved place, not the way through `atajo`, which may be gone by
  // the time the note is restored.
  EXPECT_NE(info.find("Path=" + shell::escape_trash_path(notes + "/real/b.md") + "\n"), std::string::npos) << info;
}

TEST_F(NotesFolder, TakenNamesAreNeverReplaced) {
  ASSERT_TRUE(grant(notes));
  make_folder(notes + "/otra");
  put_file(notes + "/otra/a.md", "otra a");
  // A trashed file whose info file is gone is still someone's data.
  make_folder(data.path() + "/Trash");
  make_folder(trash("files"));
  // There is no info file for this one, so a search for a free name that looked only in info/
  // would take a.md.2 and overwrite it.
  put_file(trash("files/a.md.2"), "huérfano");

  ASSERT_TRUE(recycle(notes + "/a.md", notes));
  ASSERT_TRUE(recycle(notes + "/otra/a.md", notes));
  EXPECT_EQ(file_content(trash("files/a.md")), "nota a");
  EXPECT_EQ(file_content(trash("files/a.md.2")), "huérfano");
  // The second a.md finds a.md taken by the first and a.md.2 by the orphan, so it becomes a.md.3.
  EXPECT_EQ(file_content(trash("files/a.md.3")), "otra a");
  EXPECT_TRUE(std::filesystem::exists(trash("info/a.md.trashinfo")));
  // Trying a.md.2 must not leave an info file behind, or the orphan would appear to come from
  // notes/otra.
  EXPECT_FALSE(std::filesystem::exists(trash("info/a.md.2.trashinfo")));
  EXPECT_TRUE(std::filesystem::exists(trash("info/a.md.3.trashinfo")));
}

TEST_F(NotesFolder, AFailedMoveLeavesTheEntryAndNoInfoFile) {
  ASSERT_TRUE(grant(notes));
  make_folder(data.path() + "/Trash");
  make_folder(trash("info"));
  put_file(trash("files"), "no soy carpeta");  // the rename into files/ fails after the info is written
  auto before = everything();
  auto answer = recycle(notes + "/a.md", notes);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), kNotRecycled);
  // The info file is written before the move, so a failed move has to take it back. One left here
  // would describe an entry that was never trashed.
  EXPECT_EQ(everything(), before);
}

// A note on another file system mounted inside the home folder goes to that volume's trash.
// The mounts are made in a mount namespace of one thread's own, so nothing outside sees them.
TEST_F(NotesFolder, ANoteOnAnotherFileSystemGoesToThatVolumesTrash) {
  const std::string volume = home / "usb";
  const std::string uid = std::to_string(::geteuid());
  struct Case {
    const char* name;
    std::function<void()> prepare;  // the volume's top folder before the note is trashed
    std::string trash;               // the trash folder that must take it, relative to the volume
  };
  // The shared .Trash is used only when it is a real folder with the sticky bit. In the other
  // cases the user's own .Trash-uid at the top of the volume takes the note.
  const Case cases[] = {
      {"no shared trash", [] {}, ".Trash-" + uid},
      {"a sticky shared trash",
       [&] {
         make_folder(volume + "/.Trash");
         ::chmod((volume + "/.Trash").c_str(), 01777);
       },
       ".Trash/" + uid},
      {"a shared trash without the sticky bit",
       [&] {
         // Without the sticky bit, each user who can write here could rename or delete the folders
         // of the others, so mode 0777 is not enough.
         make_folder(volume + "/.Trash");
         ::chmod((volume + "/.Trash").c_str(), 0777);
       },
       ".Trash-" + uid},
      {"a shared trash that is a link to a sticky folder",
       [&] {
         // The target has the right mode, so a check that followed the link would accept it. Only
         // looking at .Trash itself shows that it is a link.
         make_folder(volume + "/elsewhere");
         ::chmod((volume + "/elsewhere").c_str(), 01777);
         make_symlink("elsewhere", volume + "/.Trash");
       },
       ".Trash-" + uid},
  };

  make_folder(volume);
  // GTEST_SKIP inside the thread would only leave the lambda, so the reason is kept here. The
  // thread writes it and the test reads it after join, which is why it needs no lock.
  std::string skipped;
  std::thread own_namespace([&] {
    // A new mount namespace may still share mount events with the one it was copied from. Making
    // the whole tree private first keeps the tmpfs below from showing up outside.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      skipped = std::string("no mount namespace of our own: ") + std::strerror(errno);
      return;
    }
    for (const Case& c : cases) {
      // Each case gets a new, empty tmpfs, so the .Trash of one case cannot decide the next. The
      // mode is given because a tmpfs top folder is otherwise 1777.
      if (::mount("tessaro-test", volume.c_str(), "tmpfs", 0, "mode=0755") != 0) {
        skipped = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
      }
      const std::string folder = volume + "/notas";
      make_folder(folder);
      put_file(folder + "/b.md", "en otro volumen");
      c.prepare();
      // A failed ASSERT returns from the lambda only: the remaining cases are not run, but the
      // failure is recorded and the thread can still be joined.
      ASSERT_TRUE(grant(folder)) << c.name;
      EXPECT_TRUE(recycle(folder + "/b.md", folder)) << c.name;

      const std::string trash = volume + "/" + c.trash;
      EXPECT_FALSE(std::filesystem::exists(folder + "/b.md")) << c.name;
      EXPECT_EQ(file_content(trash + "/files/b.md"), "en otro volumen") << c.name;
      // Path is relative to the volume's top folder there.
      EXPECT_TRUE(
          file_content(trash + "/info/b.md.trashinfo").starts_with("[Trash Info]\nPath=notas/b.md\nDeletionDate="))
          << c.name << ": " << file_content(trash + "/info/b.md.trashinfo");
      // lstat, so that a link standing in for the trash folder fails the S_ISDIR check instead of
      // being followed.
      struct stat own{};
      ASSERT_EQ(::lstat(trash.c_str(), &own), 0) << c.name;
      EXPECT_TRUE(S_ISDIR(own.st_mode)) << c.name;
      EXPECT_EQ(own.st_mode & 0777, 0700u) << c.name;
      EXPECT_TRUE(tree_of(data.path()).empty()) << c.name;  // the home trash was not used
      ::umount2(volume.c_str(), MNT_DETACH);
    }
  });
  own_namespace.join();
  if (!skipped.empty()) GTEST_SKIP() << "needs a second file system: " << skipped;
}

// A folder of the notes folder swapped with a link to a folder outside, over and over, while
// its notes go to the trash: a move may fail, but nothing outside is ever trashed.
TEST_F(NotesFolder, AFolderSwappedForALinkNeverLetsTheTrashTakeWhatIsOutside) {
  constexpr int kNotes = 300;
  ASSERT_TRUE(grant(notes));
  make_folder(notes + "/sub");
  const std::string elsewhere = outside.path() + "/afuera";
  // Both folders hold the same names, so a path like sub/n5.md exists whichever one is behind
  // `sub`. The content tells which was taken: "dentro" or "fuera".
  for (int i = 0; i < kNotes; ++i) {
    put_file(notes + "/sub/n" + std::to_string(i) + ".md", "dentro");
    put_file(elsewhere + "/n" + std::to_string(i) + ".md", "fuera");
  }
  make_symlink(elsewhere, notes + "/cambio");
  auto before = tree_of(outside.path());

  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    const std::string a = notes + "/sub";
    const std::string b = notes + "/cambio";
    while (!stop) {
      // RENAME_EXCHANGE swaps the two names in one step, so `sub` is at each moment either the
      // folder or the link and never missing. Two plain renames would leave a gap in which calls
      // fail for lack of a path.
      if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  // The result is dropped on purpose: a call that meets the link is right to fail, and how many do
  // depends on timing.
  for (int i = 0; i < kNotes; ++i) (void)recycle(notes + "/sub/n" + std::to_string(i) + ".md", notes);
  stop = true;
  swapper.join();
  // Without a single swap, for example on a file system that lacks the exchange, the checks below
  // would pass and prove nothing.
  EXPECT_GT(swaps.load(), 0);
  EXPECT_EQ(tree_of(outside.path()), before);
  for (const auto& [name, kind] : tree_of(data.path() + "/Trash/files")) EXPECT_EQ(kind, "file:dentro") << name;
}

TEST_F(NotesFolder, ABoundFolderStandsForTheGrant) {
  std::string other = outside.path() + "/afuera";
  // A folder window's own folder: no grant, and not inside the home folder.
  ASSERT_TRUE(recycle(other + "/x.md", other, other));
  EXPECT_EQ(file_content(trash("files/x.md")), "de afuera");
  // The root must be that folder, and the bound folder must not be the home folder.
  ASSERT_TRUE(grant(notes));
  // The bound folder replaces the grants and does not add to them: `notes` is granted, but a
  // window bound to `other` may not use it as root.
  EXPECT_FALSE(recycle(notes + "/a.md", notes, other));
  // Here root and bound folder agree, so only the rule about the home folder can refuse it.
  EXPECT_FALSE(recycle(notes + "/a.md", home.path(), home.path()));
  EXPECT_EQ(file_content(notes + "/a.md"), "nota a");
}

TEST(NoteExtension, MdMarkdownAndTxtInAnyCase) {
  struct Case {
    const char* path;
    bool note;
  };
  // These paths need not exist, since only the text is judged. The last dot of the last component
  // decides, so x.tar.md is a note, and a trailing "/" is ignored.
  const Case cases[] = {
      {"/n/a.md", true},     {"/n/A.MD", true},   {"/n/plan.Markdown", true}, {"/n/lista.txt", true},
      {"/n/x.tar.md", true}, {"/n/a.md/", true},  {"/n/.md", false},     // a leading dot alone is no extension
      {"/n/a.", false},      {"/n/a.pdf", false}, {"/n/md", false},           {"/n/a.mdx", false},
      {"/n/..", false},      {"/", false},        {"/n/a.m d", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tessaro::has_note_extension(c.path), c.note) << c.path;
}

// Runs the same operations through the command table, where grants and bound folders come from the
// application's state instead of from arguments.
class NotesFolderCommands : public NotesFolder {
 protected:
  void SetUp() override {
    NotesFolder::SetUp();
    // The commands use these objects from the state, so they are handed over before the first
    // send. The fixture keeps its own pointers, which lets a test change the registry afterwards.
    ASSERT_TRUE(app.state().manage(ventanas));
    ASSERT_TRUE(app.state().manage(shared_grants));
  }
  // The answer arrives through the replier and not as a return value. If none comes, the caller
  // gets an error reply saying "no reply", so the test fails on its own checks.
  shell::CommandReply send(const std::string& name, Json args, const std::string& window = "main") {
    ReplyCapture capture;
    EXPECT_TRUE(tessaro::dispatch_command({name, std::move(args), window, &app, capture.replier()}));
    return capture.wait().value_or(shell::CommandReply::error("no reply"));
  }
  FakeApp app{home.path()};
  std::shared_ptr<tessaro::Ventanas> ventanas = std::make_shared<tessaro::Ventanas>();
  std::shared_ptr<tessaro::GrantedNotesFolders> shared_grants = std::make_shared<tessaro::GrantedNotesFolders>();
};

TEST_F(NotesFolderCommands, GrantThenTrashThroughTheCommandTable) {
  auto refused = send("editor_trash_entry", {{"path", notes + "/a.md"}, {"root", notes}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, kNotRecycled);  // not granted yet

  auto granted_reply = send("editor_notes_folder_allow", {{"path", notes}});
  ASSERT_TRUE(granted_reply.ok) << granted_reply.value.dump();
  EXPECT_TRUE(granted_reply.value.is_null());
  // Allowing the folder also widens the application's file scope, so one command opens it both for
  // reaching files and for trashing them.
  EXPECT_TRUE(app.file_scopes().app_scope_admits(notes + "/a.md"));

  auto trashed = send("editor_trash_entry", {{"path", notes + "/a.md"}, {"root", notes}});
  ASSERT_TRUE(trashed.ok) << trashed.value.dump();
  EXPECT_TRUE(trashed.value.is_null());
  EXPECT_EQ(file_content(trash("files/a.md")), "nota a");

  // The grant still holds, but the note is gone, and a missing entry gets the same message as a
  // missing grant.
  auto again = send("editor_trash_entry", {{"path", notes + "/a.md"}, {"root", notes}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.value, kNotRecycled);

  auto outside_home = send("editor_notes_folder_allow", {{"path", outside.path()}});
  EXPECT_EQ(outside_home.value, kOutsideHome);
}

TEST_F(NotesFolderCommands, TheFirstGrantRemovesOldWriteLeftoversBelowTheFolder) {
  namespace fs_ops = shell::fs_ops;
  using shell::testing::age;
  const std::string old_leftover = notes + "/Clases/" + fs_ops::temporary_name("plan.md", "0a1b2c3d");
  const std::string fresh_leftover = notes + "/" + fs_ops::temporary_name("a.md", "ffff0000");
  // Its ending has four hex digits where the real leftovers have eight. It is made twice as old as
  // the limit, so only its name can save it.
  const std::string look_alike = notes + "/Clases/.plan.md.tessaro-tmp-0a1b";
  make_folder(notes + "/Clases");
  for (const std::string& path : {old_leftover, fresh_leftover, look_alike}) put_file(path, "x");
  age(old_leftover, fs_ops::kLeftoverAgeSeconds + 60);
  age(look_alike, 2 * fs_ops::kLeftoverAgeSeconds);
  // It is 60 seconds short of the limit and the wait below lasts at most 20, so it cannot grow old
  // enough during the test.
  age(fresh_leftover, fs_ops::kLeftoverAgeSeconds - 60);

  auto reply = send("editor_notes_folder_allow", {{"path", notes}});
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_TRUE(reply.value.is_null());
  // The sweep runs on the blocking pool after the answer.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       std::filesystem::exists(old_leftover) && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(std::filesystem::exists(old_leftover));
  EXPECT_TRUE(std::filesystem::exists(fresh_leftover));
  EXPECT_TRUE(std::filesystem::exists(look_alike));
  EXPECT_EQ(file_content(notes + "/a.md"), "nota a");
}

TEST_F(NotesFolderCommands, TheCallersBoundFolderIsReadFromTheRegistry) {
  std::string other = outside.path() + "/afuera";
  // Nothing is granted here. The sender's window name, "carpeta-1", is looked up in this map, and
  // the folder found stands for the grant.
  ventanas->with_data([&](tessaro::RegistryData& data) { data.folder_windows["carpeta-1"] = other; });
  EXPECT_TRUE(send("editor_trash_entry", {{"path", other + "/x.md"}, {"root", other}}, "carpeta-1").ok);
  EXPECT_EQ(file_content(trash("files/x.md")), "de afuera");
}

TEST_F(NotesFolderCommands, ArgumentsAreReadInOrder) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // With both arguments missing the error names `path`, so `path` is read first. `root` is
  // reported only once `path` is good, whether it is absent or of the wrong type.
  const Case cases[] = {
      {"editor_trash_entry", Json::object(),
       "invalid args `path` for command `editor_trash_entry`: command editor_trash_entry missing required key path"},
      {"editor_trash_entry",
       {{"path", notes + "/a.md"}},
       "invalid args `root` for command `editor_trash_entry`: command editor_trash_entry missing required key root"},
      {"editor_trash_entry",
       {{"path", notes + "/a.md"}, {"root", 1}},
       "invalid args `root` for command `editor_trash_entry`: invalid type: integer `1`, expected a string"},
      {"editor_notes_folder_allow",
       {{"path", nullptr}},
       "invalid args `path` for command `editor_notes_folder_allow`: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto reply = send(c.command, c.args);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, c.error);
  }
  EXPECT_EQ(file_content(notes + "/a.md"), "nota a");
}

}  // namespace
