/*
 * Checks the file operations against real temporary folders: reading, writing, renaming, removing,
 * making folders, describing entries and reading lines. Each call gets a base folder and a full
 * path, and failures come back as values carrying errno. The shared promise is that a failed or
 * interrupted operation leaves the old content whole, follows no link out of the folder and keeps
 * no temporary behind. The writes go through a temporary whose name is_temporary_name recognises,
 * which the leftover tests rely on.
 */
#include "shell/services/fs_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <random>
#include <thread>

#include "support/fs_test_support.h"

namespace shell::fs_ops {
namespace {

using shell::testing::age;
using shell::testing::file_content;
using shell::testing::is_symlink;
using shell::testing::make_folder;
using shell::testing::make_symlink;
using shell::testing::mode_of;
using shell::testing::names_in;
using shell::testing::put_file;
using shell::testing::ScopedUmask;
using shell::testing::TempFolder;

// Lets a test assert that no temporary is left without knowing the random digits in its name.
bool any_temporary_in(const std::string& folder) {
  auto names = names_in(folder);
  return std::any_of(names.begin(), names.end(), [](const std::string& n) { return is_temporary_name(n); });
}

TEST(FsOpsErrors, CarryTheSystemTextAndErrno) {
  TempFolder dir;
  put_file(dir / "file", "x");
  auto missing = read_bytes(dir.path(), dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().describe(), "No such file or directory (os error 2)");
  auto not_folder = read_dir(dir.path(), dir / "file");
  ASSERT_FALSE(not_folder);
  EXPECT_EQ(not_folder.error().describe(), "Not a directory (os error 20)");
  // Opening a folder for reading succeeds on Linux, and EISDIR normally appears at the read, so
  // the error must survive from either step.
  auto folder_as_file = read_bytes(dir.path(), dir.path());
  ASSERT_FALSE(folder_as_file);
  EXPECT_EQ(folder_as_file.error().os_errno, EISDIR);
}

TEST(ReadDir, ReportsEachEntryByItsOwnKind) {
  TempFolder dir;
  put_file(dir / "nota.md", "x");
  make_folder(dir / "carpeta");
  make_symlink(dir / "carpeta", dir / "link_to_folder");
  make_symlink(dir / "nota.md", dir / "link_to_file");
  make_symlink(dir / "nowhere", dir / "dangling");
  // A fifo has to be listed with all three flags false, not left out or taken for a file.
  ASSERT_EQ(::mkfifo((dir / "tubo").c_str(), 0600), 0);  // none of the three kinds

  auto entries = read_dir(dir.path(), dir.path());
  // The text after << is built only when the check fails, so error() is not called on a successful
  // result.
  ASSERT_TRUE(entries) << entries.error().describe();
  // A folder is listed in no fixed order, so the entries are sorted by name to line up with the
  // table.
  std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
  struct Kind {
    const char* name;
    bool dir, file, link;
  };
  const Kind expected[] = {{"carpeta", true, false, false},      {"dangling", false, false, true},
                           {"link_to_file", false, false, true}, {"link_to_folder", false, false, true},
                           {"nota.md", false, true, false},      {"tubo", false, false, false}};
  ASSERT_EQ(entries->size(), std::size(expected));  // and so no "." or ".."
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const DirEntry& entry = (*entries)[i];
    EXPECT_EQ(entry.name, expected[i].name);
    EXPECT_EQ(entry.is_directory, expected[i].dir) << entry.name;
    EXPECT_EQ(entry.is_file, expected[i].file) << entry.name;
    EXPECT_EQ(entry.is_symlink, expected[i].link) << entry.name;
  }
}

TEST(WriteCreateNew, RefusesAnyExistingNameAndChangesNothing) {
  TempFolder dir;
  put_file(dir / "nota.md", "original");
  // The link's target does not exist, so a write that followed the link would create target.md.
  make_symlink(dir / "target.md", dir / "dangling.md");

  auto over_file = write_bytes(dir.path(), dir / "nota.md", "nuevo", {.create_new = true});
  ASSERT_FALSE(over_file);
  EXPECT_EQ(over_file.error().os_errno, EEXIST);
  EXPECT_EQ(file_content(dir / "nota.md"), "original");

  auto through_link = write_bytes(dir.path(), dir / "dangling.md", "nuevo", {.create_new = true});
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().os_errno, EEXIST);
  // No target.md and no temporary: the refused writes left the folder as it was.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"dangling.md", "nota.md"}));
}

TEST(WriteCreateNew, MakesTheFileWithTheUmaskMode) {
  TempFolder dir;
  // A new file asks for 0666, and the mask 022 takes away the write bits of group and others,
  // which gives 0644.
  ScopedUmask mask(022);
  ASSERT_TRUE(write_bytes(dir.path(), dir / "nueva.md", "hola", {.create_new = true}));
  EXPECT_EQ(file_content(dir / "nueva.md"), "hola");
  EXPECT_EQ(mode_of(dir / "nueva.md"), 0644u);
}

TEST(AtomicWrite, ReplacesContentKeepsModeAndLeavesNoTemporary) {
  TempFolder dir;
  ScopedUmask mask(022);
  // Longer than the new text, so leftover bytes would show if the file were overwritten in place
  // without being cut.
  put_file(dir / "privada.md", "vieja versión, más larga que la nueva");
  // This is a mode the umask would not give to a new file, so finding it afterwards shows that it
  // was copied from the old one.
  ASSERT_EQ(::chmod((dir / "privada.md").c_str(), 0750), 0);

  ASSERT_TRUE(write_bytes(dir.path(), dir / "privada.md", "nueva", {}));
  EXPECT_EQ(file_content(dir / "privada.md"), "nueva");
  EXPECT_EQ(mode_of(dir / "privada.md"), 0750u);

  // An empty content still has to make the file.
  ASSERT_TRUE(write_bytes(dir.path(), dir / "otra.md", "", {}));
  EXPECT_EQ(mode_of(dir / "otra.md"), 0644u);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"otra.md", "privada.md"}));
}

// The service hands over a link's canonical target; a link found at the name itself can only
// have been put there after that check, and is neither followed nor replaced.
TEST(AtomicWrite, ALinkAtTheNameIsRefusedAndKeptAsItWas) {
  TempFolder dir;
  make_folder(dir / "real");
  put_file(dir / "real/nota.md", "vieja");
  // The target text is relative, so it is resolved from the folder that holds the link.
  make_symlink("real/nota.md", dir / "enlace.md");

  auto refused = write_bytes(dir.path(), dir / "enlace.md", "nueva", {});
  ASSERT_FALSE(refused);
  // ELOOP is what Linux answers when a link is met where following links was forbidden.
  EXPECT_EQ(refused.error().os_errno, ELOOP);
  EXPECT_TRUE(is_symlink(dir / "enlace.md"));
  EXPECT_EQ(file_content(dir / "real/nota.md"), "vieja");
  EXPECT_FALSE(any_temporary_in(dir.path()));
}

TEST(AtomicWrite, FailureLeavesTargetAndFolderAsTheyWere) {
  TempFolder dir;
  put_file(dir / "archivo", "x");
  make_folder(dir / "carpeta");
  put_file(dir / "carpeta/dentro.md", "dentro");

  auto parent_is_file = write_bytes(dir.path(), dir / "archivo/nota.md", "hola", {});
  ASSERT_FALSE(parent_is_file);
  // The parent is a regular file, so the failure comes before there is a folder to hold a
  // temporary.
  EXPECT_EQ(parent_is_file.error().os_errno, ENOTDIR);

  // The temporary is written in full before the rename refuses to put a file over a folder.
  auto target_is_folder = write_bytes(dir.path(), dir / "carpeta", "hola", {});
  ASSERT_FALSE(target_is_folder);
  EXPECT_EQ(target_is_folder.error().os_errno, EISDIR);
  EXPECT_EQ(file_content(dir / "carpeta/dentro.md"), "dentro");

  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"archivo", "carpeta"}));
}

TEST(AtomicWrite, FailedWriteHalfwayKeepsTheOldContent) {
  TempFolder dir;
  put_file(dir / "nota.md", "contenido viejo");

  // A file size limit makes write() fail with EFBIG after the temporary was made; the signal
  // that would end the process is ignored for the moment.
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // With a limit of 8 bytes, a write of 100 is cut short and the next attempt fails with EFBIG.
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Both writes run before any check, because a failed ASSERT returns from the test and would
  // leave the limit and the ignored signal in force for later tests.
  auto replacing = write_bytes(dir.path(), dir / "nota.md", std::string(100, 'n'), {});
  auto creating_new = write_bytes(dir.path(), dir / "nueva.md", std::string(100, 'n'), {.create_new = true});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(replacing);
  EXPECT_EQ(replacing.error().os_errno, EFBIG);
  // The old note is untouched because the bytes went to a temporary that was not renamed over it.
  EXPECT_EQ(file_content(dir / "nota.md"), "contenido viejo");
  ASSERT_FALSE(creating_new);
  EXPECT_EQ(creating_new.error().os_errno, EFBIG);
  // Neither a temporary nor a truncated new note is left holding a name.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"nota.md"}));
}

// A writer killed at any moment of a write leaves the file whole: its old content or its new
// one, and a new file either complete or absent, never a name holding part of the bytes.
TEST(WriteKilled, LeavesTheOldOrTheWholeNewContentUnderTheName) {
  TempFolder dir;
  // Eight MiB make the write last long enough for a random kill to land in the middle of it.
  const std::string fresh(8 * 1024 * 1024, 'n');
  // A fixed seed gives the same series of delays on every run, though the moment each one hits
  // still depends on the machine.
  std::mt19937 random(20240611);
  int cut = 0;
  for (int trial = 0; trial < 24; ++trial) {
    // Even trials create a new file and odd ones replace an old one, so each way of writing gets
    // twelve trials.
    const bool create_new = trial % 2 == 0;
    const std::string path = dir / ("nota " + std::to_string(trial) + ".md");
    if (!create_new) put_file(path, "contenido viejo");
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // _exit ends the forked copy at once, without running the test program's exit handlers or the
    // remaining tests a second time.
    if (writer == 0) ::_exit(write_bytes(dir.path(), path, fresh, {.create_new = create_new}) ? 0 : 1);
    // A delay from 0 to just under 12 ms.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 12000));
    ::kill(writer, SIGKILL);
    int status = 0;
    // Waiting both reaps the writer and makes sure it is gone before the file is looked at.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // A writer that finished before the kill exits normally and is not counted as cut off.
    if (WIFSIGNALED(status)) ++cut;
    // A missing file is right only when a new one was being created, as the name appears once the
    // content is complete.
    if (!std::filesystem::exists(path)) {
      EXPECT_TRUE(create_new) << "trial " << trial << ": the old file is gone";
      continue;
    }
    const std::string held = file_content(path);
    EXPECT_TRUE(held == fresh || (!create_new && held == "contenido viejo"))
        << "trial " << trial << ": " << held.size() << " bytes under the name";
  }
  // Most writers must really have been cut off, or the test showed nothing.
  EXPECT_GE(cut, 12);
}

TEST(TemporaryName, IsRecognisableAndFitsInOneComponent) {
  // The form is a dot, the note's name, a fixed marker and eight hexadecimal digits. The leading
  // dot keeps it hidden in ordinary listings.
  EXPECT_EQ(temporary_name("nota.md", "0a1b2c3d"), ".nota.md.tessaro-tmp-0a1b2c3d");
  EXPECT_TRUE(is_temporary_name(temporary_name("nota.md", "0a1b2c3d")));

  std::string long_ascii(300, 'a');
  std::string long_name = temporary_name(long_ascii, "0a1b2c3d");
  // One file name may hold 255 bytes on the usual Linux file systems. The dot takes 1 and the
  // marker with its digits 21, so 233 of the 300 letters remain.
  EXPECT_EQ(long_name.size(), 255u);
  EXPECT_TRUE(is_temporary_name(long_name));

  // 120 two-byte letters: the cut must not split one of them.
  std::string accents;
  for (int i = 0; i < 120; ++i) accents += "á";
  accents = "x" + accents;  // one byte ahead so that the 254-byte budget falls mid-letter
  std::string cut = temporary_name(accents, "0a1b2c3d");
  EXPECT_LE(cut.size(), 255u);
  // Drops the leading dot and keeps the text before the marker, which is the part of the note's
  // name that survived.
  std::string kept = cut.substr(1, cut.find(".tessaro-tmp-") - 1);
  EXPECT_TRUE(accents.starts_with(kept));
  // UTF-8 continuation bytes have the form 10xxxxxx. If the first byte cut off were one of them,
  // half a letter would have stayed in the name.
  EXPECT_NE(static_cast<unsigned char>(accents[kept.size()]) & 0xC0, 0x80);

  // Among these, one lacks the leading dot, one has no note name before the marker, and others
  // have missing, wrong or upper-case digits.
  for (const char* other : {"nota.md", ".nota.md", ".nota.tessaro-tmp-", ".nota.tessaro-tmp-xyz",
                            "nota.tessaro-tmp-0a1b2c3d", ".tessaro-tmp-0a1b2c3d",
                            // Only the eight lower-case digits a write draws are ours.
                            ".nota.tessaro-tmp-0a1b", ".nota.tessaro-tmp-0a1b2c3d4", ".nota.tessaro-tmp-0A1B2C3D"}) {
    EXPECT_FALSE(is_temporary_name(other)) << other;
  }
}

TEST(AtomicWrite, AWriteRemovesOnlyOurOwnLeftoversOlderThanAnHourInItsFolder) {
  // Creating and replacing must clean up alike, so the whole scene is built anew for each.
  for (bool create_new : {false, true}) {
    TempFolder dir;
    TempFolder outside;
    const std::string old_leftover = temporary_name("n.md", "0a1b2c3d");
    const std::string young_leftover = temporary_name("n.md", "ffff0000");
    put_file(dir / old_leftover, "viejo");
    // One minute past the limit here and one minute short of it below, so both sides of the limit
    // are tried.
    age(dir / old_leftover, kLeftoverAgeSeconds + 60);
    put_file(dir / young_leftover, "en curso");
    age(dir / young_leftover, kLeftoverAgeSeconds - 60);
    put_file(dir / ".n.md.tessaro-tmp-XYZ", "no es nuestro");  // not our name pattern
    age(dir / ".n.md.tessaro-tmp-XYZ", 2 * kLeftoverAgeSeconds);
    put_file(dir / "vieja.md", "nota");
    age(dir / "vieja.md", 2 * kLeftoverAgeSeconds);
    make_folder(dir / temporary_name("carpeta", "12345678"));  // a folder is never ours
    age(dir / temporary_name("carpeta", "12345678"), 2 * kLeftoverAgeSeconds);
    put_file(outside / "x", "x");
    // The name fits the pattern, but the entry is a link, so neither it nor its target may be
    // removed.
    make_symlink(outside / "x", dir / temporary_name("enlace", "87654321"));
    age(dir / temporary_name("enlace", "87654321"), 2 * kLeftoverAgeSeconds);
    make_folder(dir / "sub");
    put_file(dir / ("sub/" + old_leftover), "en otra carpeta");
    age(dir / ("sub/" + old_leftover), 2 * kLeftoverAgeSeconds);

    ASSERT_TRUE(write_bytes(dir.path(), dir / "n.md", "nueva", {.create_new = create_new}));
    // Of everything laid out above, only the old leftover is missing, and the written note has
    // been added.
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"n.md", young_leftover, ".n.md.tessaro-tmp-XYZ", "vieja.md", "sub",
                                     temporary_name("carpeta", "12345678"), temporary_name("enlace", "87654321")}))
        << "create_new " << create_new;
    // A write cleans just the folder it writes in; going deeper is left to
    // remove_old_leftovers_below.
    EXPECT_EQ(names_in(dir / "sub"), (std::set<std::string>{old_leftover}));
    EXPECT_EQ(file_content(outside / "x"), "x");
  }
}

TEST(LeftoverSweep, RemovesOnlyOurOwnHourOldLeftoversEverywhereBelowTheFolderAndNothingOutside) {
  TempFolder dir;
  TempFolder outside;
  const std::string old_leftover = temporary_name("n.md", "0a1b2c3d");
  struct Entry {
    std::string path;  // below dir
    std::int64_t age;
    bool stays;
  } entries[] = {
      {old_leftover, kLeftoverAgeSeconds + 60, false},
      {"Clases/" + old_leftover, 2 * kLeftoverAgeSeconds, false},
      {"Clases/Unidad 1/Tema_files/" + temporary_name("foto.png", "ffff0000"), 3 * kLeftoverAgeSeconds, false},
      {".oculta/" + temporary_name("n.md", "12345678"), 2 * kLeftoverAgeSeconds, false},
      // A write may still be using a fresh one.
      {"Clases/" + temporary_name("n.md", "ffff0000"), kLeftoverAgeSeconds - 60, true},
      // Look-alikes are the user's: not our exact name.
      {".n.md.tessaro-tmp-0a1b", 2 * kLeftoverAgeSeconds, true},
      {"Clases/.n.md.tessaro-tmp-0A1B2C3D", 2 * kLeftoverAgeSeconds, true},
      {"Clases/n.md.tessaro-tmp-0a1b2c3d", 2 * kLeftoverAgeSeconds, true},
      {"Clases/vieja.md", 2 * kLeftoverAgeSeconds, true},
  };
  for (const Entry& entry : entries) {
    std::filesystem::create_directories(std::filesystem::path(dir / entry.path).parent_path());
    put_file(dir / entry.path, "x");
    // The age is set after the content is written, since writing would renew the modification
    // time.
    age(dir / entry.path, entry.age);
  }
  // A folder or a link under our name is never ours, and a link to a folder is not entered.
  make_folder(dir / temporary_name("carpeta", "12345678"));
  age(dir / temporary_name("carpeta", "12345678"), 2 * kLeftoverAgeSeconds);
  put_file(outside / "x", "x");
  make_symlink(outside / "x", dir / ("Clases/" + temporary_name("enlace", "87654321")));
  age(dir / ("Clases/" + temporary_name("enlace", "87654321")), 2 * kLeftoverAgeSeconds);
  // A real leftover by name and age, reachable from the swept folder only through the link made
  // below, so its survival shows that the link was not entered.
  put_file(outside / old_leftover, "afuera");
  age(outside / old_leftover, 2 * kLeftoverAgeSeconds);
  make_symlink(outside.path(), dir / "enlace a otra carpeta");

  // Counts the removed files: the four entries of the table whose last field is false.
  EXPECT_EQ(remove_old_leftovers_below(dir.path()), 4u);
  for (const Entry& entry : entries) EXPECT_EQ(std::filesystem::exists(dir / entry.path), entry.stays) << entry.path;
  EXPECT_TRUE(std::filesystem::is_directory(dir / temporary_name("carpeta", "12345678")));
  EXPECT_TRUE(is_symlink(dir / ("Clases/" + temporary_name("enlace", "87654321"))));
  EXPECT_EQ(file_content(outside / "x"), "x");
  EXPECT_EQ(file_content(outside / old_leftover), "afuera");
}

TEST(LeftoverSweep, StopsAtItsDepthAndPassesOverWhatItCannotOpen) {
  TempFolder dir;
  std::string deep = dir.path();
  // Builds one level more than the sweep goes down, so that the last folder is just out of reach.
  for (int level = 1; level <= kLeftoverSweepDepth + 1; ++level) deep += "/d";
  std::filesystem::create_directories(deep);
  const std::string name = temporary_name("n.md", "0a1b2c3d");
  // The parent of the deepest folder lies exactly at the depth limit and must still be swept.
  const std::string at_limit = std::filesystem::path(deep).parent_path().string() + "/" + name;
  put_file(at_limit, "x");
  age(at_limit, 2 * kLeftoverAgeSeconds);
  put_file(deep + "/" + name, "x");
  age(deep + "/" + name, 2 * kLeftoverAgeSeconds);
  // Two equal leftovers exist one level apart, and only the upper one goes.
  EXPECT_EQ(remove_old_leftovers_below(dir.path()), 1u);
  EXPECT_FALSE(std::filesystem::exists(at_limit));
  EXPECT_TRUE(std::filesystem::exists(deep + "/" + name));

  // A folder that is missing, or is really a file, counts as nothing removed and raises no error.
  EXPECT_EQ(remove_old_leftovers_below(dir / "falta"), 0u);
  put_file(dir / "archivo", "x");
  EXPECT_EQ(remove_old_leftovers_below(dir / "archivo"), 0u);
}

// Both the flag and the fallback for file systems without it must keep this promise.
using RenameFunction = Status (*)(const std::string&, const std::string&, const std::string&, const std::string&);
// The parameter is the function under test, so both ways of renaming have to pass the same checks.
class RenameNeverReplaces : public ::testing::TestWithParam<RenameFunction> {};

TEST_P(RenameNeverReplaces, ExistingTargetsKeepTheirContent) {
  TempFolder dir;
  // Shortens the calls: both names lie under the same base folder, so it is passed for each side.
  auto rename = [&](const std::string& from, const std::string& to) {
    return GetParam()(dir.path(), from, dir.path(), to);
  };
  put_file(dir / "a.md", "A");
  put_file(dir / "b.md", "B");
  make_folder(dir / "uno");
  make_folder(dir / "dos");
  make_symlink(dir / "nowhere", dir / "dangling");

  for (auto [from, to] :
       {std::pair{"a.md", "b.md"}, {"uno", "dos"}, {"a.md", "dangling"}, {"uno", "b.md"}, {"dangling", "a.md"}}) {
    auto refused = rename(dir / from, dir / to);
    ASSERT_FALSE(refused) << from << " -> " << to;
    // EEXIST is expected whatever the kinds are, even for an empty folder or a dangling link as
    // target, which a plain rename would replace.
    EXPECT_EQ(refused.error().os_errno, EEXIST) << from << " -> " << to;
  }
  EXPECT_EQ(file_content(dir / "a.md"), "A");
  EXPECT_EQ(file_content(dir / "b.md"), "B");
  EXPECT_TRUE(is_symlink(dir / "dangling"));

  // The same sources now move to free names, which shows that the refusals above left them usable.
  ASSERT_TRUE(rename(dir / "a.md", dir / "c.md"));
  ASSERT_TRUE(rename(dir / "uno", dir / "tres"));
  // The link itself is moved, although its target does not exist.
  ASSERT_TRUE(rename(dir / "dangling", dir / "enlace"));
  EXPECT_EQ(file_content(dir / "c.md"), "A");
  EXPECT_TRUE(is_symlink(dir / "enlace"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"b.md", "c.md", "dos", "enlace", "tres"}));

  auto missing = rename(dir / "nada", dir / "algo");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_errno, ENOENT);
}

INSTANTIATE_TEST_SUITE_P(FlagAndFallback, RenameNeverReplaces,
                         ::testing::Values(&rename_no_replace, &detail::rename_without_noreplace_flag),
                         [](const auto& info) { return info.index == 0 ? "WithFlag" : "Fallback"; });

TEST(Remove, RecursiveRemovalNeverFollowsLinks) {
  TempFolder tree;
  TempFolder outside;
  put_file(outside / "keep.md", "guardado");
  make_folder(outside / "sub");
  put_file(outside / "sub/keep2.md", "guardado");

  make_folder(tree / "notas");
  make_folder(tree / "notas/a");
  make_folder(tree / "notas/a/b");
  put_file(tree / "notas/a/b/n.md", "n");
  put_file(tree / "notas/.oculto", "o");
  // A link to a folder inside the tree: a removal that entered it would empty the outside folder.
  make_symlink(outside.path(), tree / "notas/a/fuera");
  make_symlink(outside / "keep.md", tree / "notas/enlace.md");

  // The last argument asks for the folder together with its content.
  ASSERT_TRUE(remove(tree.path(), tree / "notas", true));
  EXPECT_TRUE(names_in(tree.path()).empty());
  EXPECT_EQ(file_content(outside / "keep.md"), "guardado");
  EXPECT_EQ(file_content(outside / "sub/keep2.md"), "guardado");
}

TEST(Remove, ALinkIsRemovedItselfAndAFolderOnlyWhenAskedOrEmpty) {
  TempFolder dir;
  TempFolder outside;
  put_file(outside / "keep.md", "guardado");
  make_symlink(outside.path(), dir / "a_fuera");
  make_symlink(outside.path(), dir / "a_fuera2");
  make_folder(dir / "llena");
  put_file(dir / "llena/n.md", "n");
  make_folder(dir / "vacia");

  ASSERT_TRUE(remove(dir.path(), dir / "a_fuera", false));
  // Even when a recursive removal is asked for, a link to a folder is only unlinked.
  ASSERT_TRUE(remove(dir.path(), dir / "a_fuera2", true));
  EXPECT_EQ(file_content(outside / "keep.md"), "guardado");

  // Without the recursive flag a folder goes only if it is empty, as with rmdir, so the content
  // decides here.
  auto not_empty = remove(dir.path(), dir / "llena", false);
  ASSERT_FALSE(not_empty);
  EXPECT_EQ(not_empty.error().os_errno, ENOTEMPTY);
  EXPECT_EQ(file_content(dir / "llena/n.md"), "n");
  ASSERT_TRUE(remove(dir.path(), dir / "vacia", false));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"llena"}));

  // Asking for a recursive removal does not turn a missing entry into a success.
  auto missing = remove(dir.path(), dir / "nada", true);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_errno, ENOENT);
}

TEST(MakeDir, RecursiveMakesParentsAndAcceptsAnExistingFolder) {
  TempFolder dir;
  put_file(dir / "archivo", "x");

  // Only the last folder may be made without the recursive flag, so the missing "a" is an error.
  auto no_parent = make_dir(dir.path(), dir / "a/b", false);
  ASSERT_FALSE(no_parent);
  EXPECT_EQ(no_parent.error().os_errno, ENOENT);

  ASSERT_TRUE(make_dir(dir.path(), dir / "a/b/c", true));
  // The second identical call finds all the folders there and still succeeds, so callers need no
  // check beforehand.
  ASSERT_TRUE(make_dir(dir.path(), dir / "a/b/c", true));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));

  // Without the recursive flag an existing folder is an error, so a caller can tell that it was
  // not the one who made it.
  auto exists_plain = make_dir(dir.path(), dir / "a", false);
  ASSERT_FALSE(exists_plain);
  EXPECT_EQ(exists_plain.error().os_errno, EEXIST);

  // A file at the very end of the path gives EEXIST, as it is no folder to accept; a file in the
  // middle, as in the call below, gives ENOTDIR.
  auto over_file = make_dir(dir.path(), dir / "archivo", true);
  ASSERT_FALSE(over_file);
  EXPECT_EQ(over_file.error().os_errno, EEXIST);
  auto below_file = make_dir(dir.path(), dir / "archivo/x/y", true);
  ASSERT_FALSE(below_file);
  EXPECT_EQ(below_file.error().os_errno, ENOTDIR);
}

TEST(Exists, AnswersForTheEntryItself) {
  TempFolder dir;
  put_file(dir / "nota.md", "x");
  make_symlink(dir / "nowhere", dir / "dangling");
  EXPECT_EQ(exists(dir.path(), dir / "nota.md"), true);
  EXPECT_EQ(exists(dir.path(), dir.path()), true);
  EXPECT_EQ(exists(dir.path(), dir / "dangling"), true);  // the name is taken
  EXPECT_EQ(exists(dir.path(), dir / "nada"), false);
  // A missing parent means that the entry is missing too, so the answer is false and not an error.
  EXPECT_EQ(exists(dir.path(), dir / "nada/mas"), false);
  // The same holds when the parent is a file, where the system would report ENOTDIR.
  EXPECT_EQ(exists(dir.path(), dir / "nota.md/mas"), false);
}

TEST(Lstat, DescribesTheEntryWithoutFollowingALink) {
  TempFolder dir;
  put_file(dir / "nota.md", "12345");
  // No write bit is set for anyone, which is what the readonly flag is checked against below.
  ASSERT_EQ(::chmod((dir / "nota.md").c_str(), 0444), 0);
  make_symlink(dir / "nota.md", dir / "enlace");

  auto file = lstat(dir.path(), dir / "nota.md");
  ASSERT_TRUE(file) << file.error().describe();
  EXPECT_TRUE(file->is_file);
  EXPECT_FALSE(file->is_directory || file->is_symlink);
  EXPECT_EQ(file->size, 5u);
  EXPECT_TRUE(file->readonly);
  // The mode also holds the kind of the entry, so 07777 keeps just the permission bits.
  EXPECT_EQ(file->mode & 07777, 0444u);
  EXPECT_TRUE(S_ISREG(file->mode));
  ASSERT_TRUE(file->mtime_ms);
  auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // A minute of slack either way allows for a slow machine and coarse file times.
  EXPECT_LE(std::abs(now_ms - *file->mtime_ms), 60'000);
  // Not every file system records when a file was made, so the value may be absent.
  if (file->birthtime_ms) {
    EXPECT_LE(std::abs(now_ms - *file->birthtime_ms), 60'000);
  }
  struct stat real{};
  // The leading :: reaches the system call, since a bare lstat would name this namespace's own
  // function.
  ASSERT_EQ(::lstat((dir / "nota.md").c_str(), &real), 0);
  EXPECT_EQ(file->dev, real.st_dev);
  EXPECT_EQ(file->ino, real.st_ino);

  auto link = lstat(dir.path(), dir / "enlace");
  ASSERT_TRUE(link) << link.error().describe();
  EXPECT_TRUE(link->is_symlink);
  EXPECT_FALSE(link->is_file || link->is_directory);
  EXPECT_EQ(link->size, (dir / "nota.md").size());  // a link's size is its target text
  // A different inode shows that the link was described and not the file it points to.
  EXPECT_NE(link->ino, file->ino);

  auto folder = lstat(dir.path(), dir.path());
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->is_directory);
  EXPECT_FALSE(folder->readonly);

  auto missing = lstat(dir.path(), dir / "nada");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_errno, ENOENT);
}

std::vector<std::string> all_lines(const std::string& path) {
  // The base folder is the path up to its last slash, so `path` must contain one.
  auto reader = LineReader::open(path.substr(0, path.rfind('/')), path);
  EXPECT_TRUE(reader) << reader.error().describe();
  std::vector<std::string> lines;
  if (!reader) return lines;
  for (;;) {
    auto line = (*reader)->next();
    EXPECT_TRUE(line) << line.error().describe();
    // next() has three outcomes: an error, an empty optional at the end of the file, or a line.
    // The first star opens the result and the second the optional.
    if (!line || !*line) return lines;
    lines.push_back(**line);
  }
}

// A line feed ends a line and does not start a new one: "a\nb" and "a\nb\n" both give two lines,
// and an empty file gives none while a lone "\n" gives one empty line.
TEST(LineReader, SplitsOnNewlineAndStripsACarriageReturnBeforeIt) {
  TempFolder dir;
  const std::string long_line(100'000, 'x');  // longer than one read
  struct Row {
    std::string content;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\n\nb", {"a", "", "", "b"}},
      {"a\rb\n", {"a\rb"}},  // only "\r\n" ends a line
      {"x\r", {"x\r"}},
      {"uno\n" + long_line + "\ndos", {"uno", long_line, "dos"}},
  };
  for (const Row& row : rows) {
    // The same file is rewritten for each row, so every content is read from the start by a new
    // reader.
    put_file(dir / "f.txt", row.content);
    EXPECT_EQ(all_lines(dir / "f.txt"), row.lines) << row.content.substr(0, 20);
  }
}

TEST(LineReader, RefusesALineLongerThanTheCap) {
  TempFolder dir;
  const std::string at_cap(LineReader::kMaxLineBytes, 'x');
  // The carriage return is not counted against the cap: the first line holds 1,048,576 bytes
  // before its "\r\n" and passes. The second line has no break at all and passes too.
  put_file(dir / "ok.txt", at_cap + "\r\n" + at_cap);
  EXPECT_EQ(all_lines(dir / "ok.txt"), (std::vector<std::string>{at_cap, at_cap}));

  // One byte too many, once in the middle of a file and once with no line feed after it, so the
  // cap must also hold at the end of the file.
  for (const std::string& content : {"corta\n" + at_cap + "x\nfin", at_cap + "x"}) {
    put_file(dir / "long.txt", content);
    auto reader = LineReader::open(dir.path(), dir / "long.txt");
    ASSERT_TRUE(reader);
    if (content.starts_with("corta")) {
      // Lines before the overlong one are still delivered, and the error comes only when its turn
      // is reached.
      EXPECT_EQ((*reader)->next().value(), "corta");
    }
    auto line = (*reader)->next();
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error().message, "line is longer than 1048576 bytes");
  }
}

TEST(LineReader, OpenFailsForMissingFilesAndFolders) {
  TempFolder dir;
  auto missing = LineReader::open(dir.path(), dir / "nada");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_errno, ENOENT);
  // The folder is refused by open itself, so a caller does not have to wait for the first next()
  // to find out.
  auto folder = LineReader::open(dir.path(), dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().os_errno, EISDIR);
}

}  // namespace
}  // namespace shell::fs_ops
