// The window registry: path rules, claims and their routing, and forgetting destroyed windows.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "src/app/lib.h"
#include "src/window_registry/ventanas.h"
#include "support/fake_app.h"
#include "support/fs_test_support.h"

namespace {

using shell::testing::make_folder;
using shell::testing::make_symlink;
using shell::testing::put_file;
using shell::testing::TempFolder;
using tessaro::ClaimResult;
using tessaro::NoteEntry;
using tessaro::NoteRoute;
using tessaro::RegistryData;
using tessaro::Ventanas;
using testing_support::FakeApp;

std::vector<std::string> texts_of(const std::vector<NoteEntry>& notes) {
  std::vector<std::string> texts;
  texts.reserve(notes.size());
  for (const auto& entry : notes) texts.push_back(entry.text);
  return texts;
}

// Like `queue_of`, gives an empty list both for an unknown label and for one with no entries;
// `knows_label` tells the two apart.
std::vector<std::string> notes_of(Ventanas& ventanas, const std::string& label) {
  return ventanas.with_data([&](RegistryData& data) {
    auto it = data.notes_by_window.find(label);
    return it == data.notes_by_window.end() ? std::vector<std::string>{} : texts_of(it->second);
  });
}

std::vector<std::string> queue_of(Ventanas& ventanas, const std::string& label) {
  return ventanas.with_data([&](RegistryData& data) {
    auto it = data.pending_files.find(label);
    return it == data.pending_files.end() ? std::vector<std::string>{} : it->second;
  });
}

bool knows_label(Ventanas& ventanas, const std::string& label) {
  return ventanas.with_data([&](RegistryData& data) {
    return data.notes_by_window.contains(label) || data.pending_files.contains(label) ||
           data.folder_windows.contains(label);
  });
}

void hold(Ventanas& ventanas, const std::string& label, const std::string& text) {
  ventanas.with_data([&](RegistryData& data) { tessaro::record_note(data, label, text); });
}

void bind_folder(Ventanas& ventanas, const std::string& label, const std::string& folder) {
  ventanas.with_data([&](RegistryData& data) { data.folder_windows[label] = folder; });
}

// The callback's answer steers the router: true ends the claim, false counts as a vanished window,
// which is forgotten before the next round. With `notify_open_files`, that hangs on whether the
// label is in `app.windows`.
ClaimResult claim(Ventanas& ventanas, FakeApp& app, const std::string& caller, const std::string& text) {
  return tessaro::route_claimed_note(ventanas, text, caller,
                                     [&app](std::string_view label) { return tessaro::notify_open_files(app, label); });
}

// Each test claims against a registry it owns and passes in directly; the app's state doesn't know
// it, which matters to the one test that sends a run event.
class Claims : public ::testing::Test {
 protected:
  void SetUp() override {
    make_folder(temp / "notas");
    put_file(note, "hola");
    make_symlink(temp / "notas", temp / "enlace");
    app.windows = {"main"};
  }
  TempFolder temp;
  std::string note = temp / "notas/a.md";
  FakeApp app;
  Ventanas ventanas;
};

// Three spellings lead to one file, and one record results. A claim the caller keeps leaves no
// event and no queue entry.
TEST_F(Claims, OnlyMainClaimsHereOnceWhateverTheSpelling) {
  EXPECT_EQ(claim(ventanas, app, "main", note), ClaimResult::Aqui);
  EXPECT_EQ(claim(ventanas, app, "main", temp / "notas//a.md"), ClaimResult::Aqui);
  EXPECT_EQ(claim(ventanas, app, "main", temp / "enlace/a.md"), ClaimResult::Aqui);
  EXPECT_EQ(notes_of(ventanas, "main"), std::vector<std::string>{note});  // the first spelling stays
  EXPECT_TRUE(app.events.empty());
  EXPECT_TRUE(queue_of(ventanas, "main").empty());
}

TEST_F(Claims, HeldNoteGoesToTheHolderWhoseLabelSortsFirstAndRaisesIt) {
  app.windows = {"main", "carpeta-2", "carpeta-10"};
  hold(ventanas, "carpeta-2", note);
  hold(ventanas, "carpeta-10", temp / "enlace/a.md");
  EXPECT_EQ(claim(ventanas, app, "main", note), ClaimResult::Otra);

  // "carpeta-10" sorts before "carpeta-2" by bytes. Its queue takes its own spelling.
  EXPECT_EQ(queue_of(ventanas, "carpeta-10"), std::vector<std::string>{temp / "enlace/a.md"});
  EXPECT_TRUE(queue_of(ventanas, "carpeta-2").empty());
  EXPECT_TRUE(notes_of(ventanas, "main").empty());
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].label, "carpeta-10");
  EXPECT_EQ(app.events[0].event, "editor-open-files");
  EXPECT_TRUE(app.events[0].payload.is_null());
  using shell::WindowRequest;
  EXPECT_EQ(app.requests, (std::vector<std::pair<std::string, WindowRequest>>{{"carpeta-10", WindowRequest::Unminimize},
                                                                              {"carpeta-10", WindowRequest::Show},
                                                                              {"carpeta-10", WindowRequest::Focus}}));
}

// Only "w3" can be reached. The first round picks "w1", fails and forgets it; the second does the
// same with "w2"; the third reaches "w3". "w1" also has a queued file and "w2" a folder, so that
// between them all three maps have something to clean up.
TEST_F(Claims, VanishedHoldersAreForgottenAndTheNextOneTakesTheNote) {
  app.windows = {"main", "w3"};
  for (const char* label : {"w1", "w2", "w3"}) hold(ventanas, label, note);
  ventanas.with_data([&](RegistryData& data) { data.pending_files["w1"] = {"/otra.md"}; });
  bind_folder(ventanas, "w2", temp.path());

  EXPECT_EQ(claim(ventanas, app, "main", note), ClaimResult::Otra);
  EXPECT_FALSE(knows_label(ventanas, "w1"));  // gone from all three maps
  EXPECT_FALSE(knows_label(ventanas, "w2"));
  EXPECT_EQ(queue_of(ventanas, "w3"), std::vector<std::string>{note});
  EXPECT_TRUE(notes_of(ventanas, "main").empty());
}

TEST_F(Claims, EightRoundsAtMost) {
  // Seven vanished holders: the eighth round finds none and the caller gets the note.
  for (int i = 1; i <= 7; ++i) hold(ventanas, "w" + std::to_string(i), note);
  EXPECT_EQ(claim(ventanas, app, "main", note), ClaimResult::Aqui);
  EXPECT_EQ(notes_of(ventanas, "main"), std::vector<std::string>{note});

  // Nine: each of the eight rounds ends in a clean-up; "aqui" without a ninth decision and
  // without a record, and the ninth holder was never reached.
  Ventanas fresh;
  // Single digits keep byte order equal to number order; a "w10" would sort before "w2" and change
  // which holder is left over. This registry has no record for "main", unlike the first one by
  // now.
  for (int i = 1; i <= 9; ++i) hold(fresh, "w" + std::to_string(i), note);
  EXPECT_EQ(claim(fresh, app, "main", note), ClaimResult::Aqui);
  EXPECT_TRUE(notes_of(fresh, "main").empty());
  for (int i = 1; i <= 8; ++i) EXPECT_FALSE(knows_label(fresh, "w" + std::to_string(i)));
  EXPECT_EQ(notes_of(fresh, "w9"), std::vector<std::string>{note});
}

TEST_F(Claims, TheLockIsFreeWhileAWindowIsAddressed) {
  // "carpeta-1" isn't in `app.windows`, but this test's callback answers true in place of the fake
  // app, so the claim ends after one call.
  hold(ventanas, "carpeta-1", note);
  int notified = 0;
  bool registry_reachable = false;
  auto notify = [&](std::string_view) {
    ++notified;
    // Another thread must get the lock now; a held lock would make this time out.
    auto other = std::async(std::launch::async, [&] { return ventanas.with_data([](RegistryData&) { return true; }); });
    // The wait has to happen inside the callback: the router is still in the middle of the claim,
    // so a second thread reaching the registry shows that the lock was let go before calling out.
    registry_reachable = other.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    return true;
  };
  EXPECT_EQ(tessaro::route_claimed_note(ventanas, note, "main", notify), ClaimResult::Otra);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(registry_reachable);
}

TEST_F(Claims, NotesInsideTheMainFolderGoToMain) {
  // The folder is set through the link while the claims use `notas`, so "inside" has to be judged
  // on resolved paths. Comparing the texts alone would leave the note with "carpeta-1".
  ventanas.with_data([&](RegistryData& data) { data.main_folder = temp / "enlace"; });
  EXPECT_EQ(claim(ventanas, app, "carpeta-1", note), ClaimResult::Otra);
  EXPECT_EQ(queue_of(ventanas, "main"), std::vector<std::string>{note});
  EXPECT_EQ(app.events.at(0).label, "main");

  // The folder itself is not inside it.
  EXPECT_EQ(claim(ventanas, app, "carpeta-1", temp / "notas"), ClaimResult::Aqui);
  // "carpeta-1" has no folder bound here, so it keeps even a path that is a folder; the bound
  // window in the next test gets `Falta` for the same kind of path.
  EXPECT_EQ(notes_of(ventanas, "carpeta-1"), std::vector<std::string>{temp / "notas"});

  // With "main" gone the caller keeps the note, and what "main" had is forgotten.
  app.windows.clear();
  put_file(temp / "notas/b.md", "b");
  EXPECT_EQ(claim(ventanas, app, "carpeta-1", temp / "notas/b.md"), ClaimResult::Aqui);
  EXPECT_FALSE(knows_label(ventanas, "main"));
  EXPECT_EQ(notes_of(ventanas, "carpeta-1"), (std::vector<std::string>{temp / "notas", temp / "notas/b.md"}));
  // Forgetting a window clears its entries in the per-label maps; the main folder is a separate
  // field and stays set.
  EXPECT_TRUE(ventanas.with_data([](RegistryData& data) { return data.main_folder.has_value(); }));
}

TEST_F(Claims, FolderWindowRoutes) {
  make_folder(temp / "otra");
  put_file(temp / "otra/b.md", "b");
  app.windows = {"main", "carpeta-1"};
  bind_folder(ventanas, "carpeta-1", temp / "notas");
  // Minting adds one to the counter, so from 1 the next label is "carpeta-2" and can't clash with
  // the "carpeta-1" in use.
  ventanas.with_data([](RegistryData& data) { data.folder_window_counter = 1; });  // as if minted

  EXPECT_EQ(claim(ventanas, app, "carpeta-1", note), ClaimResult::Aqui);  // inside its folder
  // Outside the bound folder the path must be an existing file before a new window is considered.
  // Neither `Falta` claim mints a label: the counter is still 1 after them, as the later check for
  // 2 shows.
  EXPECT_EQ(claim(ventanas, app, "carpeta-1", temp / "otra/falta.md"), ClaimResult::Falta);
  EXPECT_EQ(claim(ventanas, app, "carpeta-1", temp / "otra"), ClaimResult::Falta);  // a folder is no note

  // A file of a folder no window shows: a label is minted and dropped again, and no one opens it.
  EXPECT_EQ(claim(ventanas, app, "carpeta-1", temp / "otra/b.md"), ClaimResult::Otra);
  EXPECT_FALSE(knows_label(ventanas, "carpeta-2"));
  EXPECT_TRUE(app.events.empty());
  EXPECT_EQ(ventanas.with_data([](RegistryData& data) { return data.folder_window_counter; }), 2u);
  EXPECT_EQ(claim(ventanas, app, "carpeta-1", temp / "otra/b.md"), ClaimResult::Otra);
  EXPECT_FALSE(knows_label(ventanas, "carpeta-3"));
  // The counter isn't taken back when a label is dropped, so the second attempt mints "carpeta-3"
  // rather than reusing "carpeta-2".
  EXPECT_EQ(ventanas.with_data([](RegistryData& data) { return data.folder_window_counter; }), 3u);
  EXPECT_EQ(notes_of(ventanas, "carpeta-1"), std::vector<std::string>{note});  // the caller keeps its own

  // A window bound to that folder takes it.
  app.windows.emplace_back("carpeta-7");
  // Two things are needed: the binding makes the router choose this window, and its label in
  // `app.windows` lets the notification reach it.
  bind_folder(ventanas, "carpeta-7", temp / "otra");
  EXPECT_EQ(claim(ventanas, app, "carpeta-1", temp / "otra/b.md"), ClaimResult::Otra);
  EXPECT_EQ(queue_of(ventanas, "carpeta-7"), std::vector<std::string>{temp / "otra/b.md"});
}

TEST_F(Claims, DecisionForAMintedFolderWindowCarriesLabelAndFolder) {
  make_folder(temp / "otra");
  put_file(temp / "otra/b.md", "b");
  bind_folder(ventanas, "carpeta-1", temp / "notas");
  // Calls the decision alone, without the routing around it, so nothing is notified and nothing
  // cleaned up. That is why the queue of "carpeta-2" can still be seen here, while the claim in
  // the previous test drops the label.
  NoteRoute route = ventanas.with_data([&](RegistryData& data) {
    data.folder_window_counter = 1;
    return tessaro::decide_note_route(data, "carpeta-1", temp / "otra/b.md");
  });
  EXPECT_EQ(route.kind, NoteRoute::Kind::NewFolderWindow) << tessaro::to_string(route.kind);
  EXPECT_EQ(route.label, "carpeta-2");
  EXPECT_EQ(route.folder, temp / "otra");
  EXPECT_EQ(queue_of(ventanas, "carpeta-2"), std::vector<std::string>{temp / "otra/b.md"});
}

TEST_F(Claims, DestroyedWindowNoLongerHoldsItsNotes) {
  app.windows = {"main", "carpeta-1"};
  auto shared = std::make_shared<Ventanas>();
  // The run event comes with just the app, so the handler has to find the registry through the
  // app's state; hence this managed one instead of the fixture's member.
  ASSERT_TRUE(app.state().manage(shared));
  hold(*shared, "carpeta-1", note);
  bind_folder(*shared, "carpeta-1", temp / "notas");

  app.windows = {"main"};
  tessaro::on_run_event(app, {shell::RunEventKind::WindowDestroyed, "carpeta-1"});
  // Checked before the claim below, because a claim would itself forget a holder that can't be
  // reached and so hide a handler that did nothing.
  EXPECT_FALSE(knows_label(*shared, "carpeta-1"));
  EXPECT_EQ(claim(*shared, app, "main", note), ClaimResult::Aqui);
  // A label the registry never knew changes nothing.
  tessaro::on_run_event(app, {shell::RunEventKind::WindowDestroyed, "nadie"});
  EXPECT_EQ(notes_of(*shared, "main"), std::vector<std::string>{note});
}

// An unbound label gives `std::nullopt` rather than an empty string.
TEST(FolderOfWindow, CopiesTheBindingOrNothing) {
  Ventanas ventanas;
  bind_folder(ventanas, "carpeta-1", "/home/ana/notas");
  EXPECT_EQ(tessaro::folder_of_window(ventanas, "carpeta-1"), "/home/ana/notas");
  EXPECT_EQ(tessaro::folder_of_window(ventanas, "main"), std::nullopt);
}

}  // namespace
