// The window-registry commands as the bridge calls them.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "src/app/command_table.h"
#include "src/window_registry/commands.h"
#include "src/window_registry/ventanas.h"
#include "support/fake_app.h"
#include "support/fs_test_support.h"
#include "support/reply_capture.h"

namespace {

using shell::Json;
using shell::testing::make_folder;
using shell::testing::make_symlink;
using shell::testing::put_file;
using shell::testing::TempFolder;
using tessaro::RegistryData;
using tessaro::Ventanas;
using testing_support::FakeApp;
using testing_support::ReplyCapture;

// Each test gets a fake app with only "main" open, a registry the commands reach through the app's
// state, and one note on disk that two spellings lead to. Commands go in through `send` or
// `value`; the remaining helpers touch the same registry directly, to set up state or to look at
// it afterwards.
class RegistryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.state().manage(ventanas));
    app.windows = {"main"};
    make_folder(temp / "notas");
    put_file(note, "hola");
    // `enlace` points at `notas`, so `enlace/a.md` and `notas/a.md` are one file under two texts;
    // the tests on spelling rest on this.
    make_symlink(temp / "notas", temp / "enlace");
  }

  // A command may answer from a worker thread, so the reply is waited for. The checks are
  // non-fatal because gtest's fatal ones need a function returning void; a missing reply becomes
  // an error reply, so callers still have something to inspect.
  shell::CommandReply send(const std::string& window, const std::string& name, Json args = Json::object()) {
    ReplyCapture capture;
    EXPECT_TRUE(tessaro::dispatch_command({name, std::move(args), window, &app, capture.replier()})) << name;
    auto reply = capture.wait();
    EXPECT_TRUE(reply.has_value()) << name;
    return reply.value_or(shell::CommandReply::error("no reply"));
  }
  Json value(const std::string& window, const std::string& name, Json args = Json::object()) {
    auto reply = send(window, name, std::move(args));
    EXPECT_TRUE(reply.ok) << name << ": " << reply.value.dump();
    return reply.value;
  }
  // Copies the texts out while the registry is locked. An unknown label gives an empty list, so
  // this can't tell "no entry" from "entry with no notes".
  std::vector<std::string> held_by(const std::string& label) {
    return ventanas->with_data([&](RegistryData& data) {
      std::vector<std::string> texts;
      if (auto it = data.notes_by_window.find(label); it != data.notes_by_window.end()) {
        for (const auto& entry : it->second) texts.push_back(entry.text);
      }
      return texts;
    });
  }
  void hold(const std::string& label, const std::string& text) {
    ventanas->with_data([&](RegistryData& data) { tessaro::record_note(data, label, text); });
  }
  void queue(const std::string& label, const std::string& text) {
    ventanas->with_data([&](RegistryData& data) { tessaro::queue_open_file(data, label, text); });
  }
  std::optional<std::string> main_folder() {
    return ventanas->with_data([](RegistryData& data) { return data.main_folder; });
  }

  // Declared before `note`, whose initializer uses it; members are initialized in declaration
  // order.
  TempFolder temp;
  std::string note = temp / "notas/a.md";
  FakeApp app;
  std::shared_ptr<Ventanas> ventanas = std::make_shared<Ventanas>();
};

TEST_F(RegistryCommands, RelativePathsAreAnsweredWithoutRecording) {
  EXPECT_EQ(value("main", "editor_ventana_reclamar", {{"ruta", "notas/a.md"}}), "aqui");
  EXPECT_EQ(value("main", "editor_ventana_tomar", {{"ruta", "notas/a.md"}}), true);
  EXPECT_TRUE(held_by("main").empty());
}

// Both claims name the same file, the second through the link, yet only one record is made and it
// keeps the first text.
TEST_F(RegistryCommands, ClaimRecordsForMainAndAnswersItsText) {
  EXPECT_EQ(value("main", "editor_ventana_reclamar", {{"ruta", note}}), "aqui");
  EXPECT_EQ(value("main", "editor_ventana_reclamar", {{"ruta", temp / "enlace/a.md"}}), "aqui");
  EXPECT_EQ(held_by("main"), std::vector<std::string>{note});
}

// Records the thread each window lookup runs on.
class ThreadNotingApp : public FakeApp {
 public:
  bool window_by_label(std::string_view label) override {
    {
      // The block ends the lock before the base lookup, so the mutex covers the append and nothing
      // else.
      std::lock_guard lock(mutex_);
      threads.push_back(std::this_thread::get_id());
    }
    return FakeApp::window_by_label(label);
  }
  std::vector<std::thread::id> threads;

 private:
  std::mutex mutex_;
};

TEST(ClaimCommand, RoutesOnAWorkerAndAnswersOtraForAHeldNote) {
  ThreadNotingApp app;
  auto ventanas = std::make_shared<Ventanas>();
  ASSERT_TRUE(app.state().manage(ventanas));
  app.windows = {"main", "carpeta-1"};
  ventanas->with_data([](RegistryData& data) { tessaro::record_note(data, "carpeta-1", "/no/existe.md"); });

  ReplyCapture capture;
  ASSERT_TRUE(tessaro::dispatch_command(
      {"editor_ventana_reclamar", Json{{"ruta", "/no/existe.md"}}, "main", &app, capture.replier()}));
  auto reply = capture.wait();
  ASSERT_TRUE(reply && reply->ok);
  EXPECT_EQ(reply->value, "otra");
  // Read only after the reply has arrived, since another thread fills the vector. One entry means
  // one lookup was enough: "carpeta-1" was found open at the first attempt.
  ASSERT_EQ(app.threads.size(), 1u);
  EXPECT_NE(app.threads[0], std::this_thread::get_id());
  EXPECT_EQ(app.events.at(0).label, "carpeta-1");
}

// The holder has the note under the link's spelling, so the refusal shows that files are compared,
// not texts. The free note `b.md` is then taken twice, the second time with a double slash; taking
// what the window already holds succeeds and adds no second record.
TEST_F(RegistryCommands, TakeRefusesANoteAnotherWindowHolds) {
  hold("carpeta-1", temp / "enlace/a.md");
  EXPECT_EQ(value("main", "editor_ventana_tomar", {{"ruta", note}}), false);
  EXPECT_TRUE(held_by("main").empty());

  put_file(temp / "notas/b.md", "b");
  EXPECT_EQ(value("main", "editor_ventana_tomar", {{"ruta", temp / "notas/b.md"}}), true);
  EXPECT_EQ(value("main", "editor_ventana_tomar", {{"ruta", temp / "notas//b.md"}}), true);
  EXPECT_EQ(held_by("main"), std::vector<std::string>{temp / "notas/b.md"});
  EXPECT_TRUE(app.events.empty());  // a take notifies no one
}

// The loop gives "/n/0.md" to "/n/499.md", exactly 500 paths, and `note` comes after them. Had it
// been looked at, the reply would name it as held by "carpeta-1"; the empty reply shows that paths
// past the limit are dropped before that check.
TEST_F(RegistryCommands, ReportKeepsTheFirst500Paths) {
  Json rutas = Json::array();
  for (int i = 0; i < 500; ++i) rutas.push_back("/n/" + std::to_string(i) + ".md");
  rutas.push_back(note);  // the 501st, held elsewhere
  hold("carpeta-1", note);
  EXPECT_EQ(value("main", "editor_ventana_abiertas", {{"rutas", rutas}}), Json::array());
  auto kept = held_by("main");
  EXPECT_EQ(kept.size(), 500u);
  EXPECT_EQ(kept.back(), "/n/499.md");
}

// Five paths go in. `note` is recorded; `b.md` belongs to "carpeta-1", so it is answered, once
// although it is listed twice; the link's spelling repeats `note` and is skipped; "relativa.md" is
// recorded as it stands, unlike in a claim or take.
TEST_F(RegistryCommands, ReportRecordsEachNoteOnceAndAnswersWhatIsHeldElsewhere) {
  put_file(temp / "notas/b.md", "b");
  hold("carpeta-1", temp / "notas/b.md");
  Json rutas = {note, temp / "notas/b.md", temp / "enlace/a.md", temp / "notas/b.md", "relativa.md"};
  EXPECT_EQ(value("main", "editor_ventana_abiertas", {{"rutas", rutas}}), Json::array({temp / "notas/b.md"}));
  EXPECT_EQ(held_by("main"), (std::vector<std::string>{note, "relativa.md"}));

  // The list is replaced whole: an empty report drops everything.
  EXPECT_EQ(value("main", "editor_ventana_abiertas", {{"rutas", Json::array()}}), Json::array());
  // `at` throws on an absent label, so this also checks that "main" keeps its entry with an empty
  // list, which `held_by` couldn't show.
  EXPECT_TRUE(ventanas->with_data([](RegistryData& data) { return data.notes_by_window.at("main").empty(); }));
}

// The report lists nothing, yet both queued notes end up held, in queue order: notes on their way
// to the window aren't lost when its list is replaced. The fetch afterwards finds the queue empty.
TEST_F(RegistryCommands, QueuedNotesLeaveTheQueueWithTheNextReport) {
  put_file(temp / "notas/b.md", "b");
  queue("main", temp / "notas/b.md");
  queue("main", note);
  EXPECT_EQ(value("main", "editor_ventana_abiertas", {{"rutas", Json::array()}}), Json::array());
  EXPECT_EQ(held_by("main"), (std::vector<std::string>{temp / "notas/b.md", note}));
  EXPECT_EQ(value("main", "editor_opened_files"), Json::array());
}

TEST_F(RegistryCommands, OpenedFilesTakesTheQueueInOrder) {
  put_file(temp / "notas/b.md", "b");
  queue("main", temp / "notas/b.md");
  queue("main", note);
  EXPECT_EQ(value("main", "editor_opened_files"), Json::array({temp / "notas/b.md", note}));
  EXPECT_EQ(value("main", "editor_opened_files"), Json::array());
  EXPECT_EQ(held_by("main").size(), 2u);  // fetched notes stay held
}

// From "main" the reply has two entries for one file, because `enlace/a.md` and `notas/a.md`
// differ as texts, while the two records of `note` merge. From "carpeta-3" its own record drops
// out, but "carpeta-2" still supplies `note`.
TEST_F(RegistryCommands, HeldElsewhereListsOtherWindowsTextsSortedWithExactRepeatsMerged) {
  hold("carpeta-2", note);
  hold("carpeta-1", temp / "enlace/a.md");
  hold("carpeta-3", note);
  hold("main", temp / "notas/propia.md");
  EXPECT_EQ(value("main", "editor_ventana_ajenas"), Json::array({temp / "enlace/a.md", note}));
  EXPECT_EQ(value("carpeta-3", "editor_ventana_ajenas"),
            Json::array({temp / "enlace/a.md", note, temp / "notas/propia.md"}));
}

// The steps share one registry, so their order matters: each clearing step but the last follows
// one that set a folder, and so has something to remove.
TEST_F(RegistryCommands, MainFolderRulesFromMain) {
  struct Step {
    Json args;
    std::optional<std::string> after;
  };
  const Step steps[] = {
      {{{"carpeta", "/home/ana/notas"}}, "/home/ana/notas"},
      {{{"carpeta", "/home/ana//notas/"}}, "/home/ana/notas"},  // equal: the stored spelling stays
      {{{"carpeta", "/home/ana/otras"}}, "/home/ana/otras"},
      {{{"carpeta", "notas"}}, std::nullopt},                   // relative clears
      {{{"carpeta", "/home/ana/notas"}}, "/home/ana/notas"},
      {{{"carpeta", nullptr}}, std::nullopt},                   // null clears
      {{{"carpeta", "/home/ana/notas"}}, "/home/ana/notas"},
      {Json::object(), std::nullopt},                           // absent clears
      {Json::object(), std::nullopt},                           // neither: nothing
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(value("main", "editor_ventana_principal", step.args).is_null());
    EXPECT_EQ(main_folder(), step.after) << step.args.dump();
  }
}

// While "main" is open, neither a path nor null from "carpeta-1" has an effect. Without "main", a
// folder already set stays, and an empty one accepts an absolute path but no relative one.
TEST_F(RegistryCommands, MainFolderFromAnotherWindowOnlyFillsInWithoutMain) {
  ventanas->with_data([](RegistryData& data) { data.main_folder = "/home/ana/notas"; });
  value("carpeta-1", "editor_ventana_principal", {{"carpeta", "/home/ana/otras"}});
  EXPECT_EQ(main_folder(), "/home/ana/notas");
  value("carpeta-1", "editor_ventana_principal", {{"carpeta", nullptr}});
  EXPECT_EQ(main_folder(), "/home/ana/notas");

  app.windows = {"carpeta-1"};
  value("carpeta-1", "editor_ventana_principal", {{"carpeta", "/home/ana/otras"}});
  EXPECT_EQ(main_folder(), "/home/ana/notas");  // set already

  ventanas->with_data([](RegistryData& data) { data.main_folder.reset(); });
  value("carpeta-1", "editor_ventana_principal", {{"carpeta", "relativa"}});
  EXPECT_EQ(main_folder(), std::nullopt);
  value("carpeta-1", "editor_ventana_principal", {{"carpeta", "/home/ana/otras"}});
  EXPECT_EQ(main_folder(), "/home/ana/otras");

  // "main" is back and the folder is empty, so only the presence of "main" can be what refuses the
  // path that was accepted a moment ago.
  app.windows = {"main", "carpeta-1"};
  ventanas->with_data([](RegistryData& data) { data.main_folder.reset(); });
  value("carpeta-1", "editor_ventana_principal", {{"carpeta", "/home/ana/otras"}});
  EXPECT_EQ(main_folder(), std::nullopt);  // "main" exists
}

// The caller isn't counted: three windows give 2, whichever of them asks. The close requests leave
// the caller out too.
TEST_F(RegistryCommands, OtherWindowsAreCountedAndAskedToClose) {
  EXPECT_EQ(value("main", "editor_ventana_otras"), 0);
  EXPECT_TRUE(value("main", "editor_ventana_cerrar_otras").is_null());
  EXPECT_TRUE(app.requests.empty());

  app.windows = {"main", "carpeta-1", "carpeta-2"};
  EXPECT_EQ(value("main", "editor_ventana_otras"), 2);
  EXPECT_EQ(value("carpeta-1", "editor_ventana_otras"), 2);
  value("main", "editor_ventana_cerrar_otras");
  using shell::WindowRequest;
  EXPECT_EQ(app.requests, (std::vector<std::pair<std::string, WindowRequest>>{{"carpeta-1", WindowRequest::Close},
                                                                              {"carpeta-2", WindowRequest::Close}}));
}

TEST_F(RegistryCommands, IllTypedArgumentsGetTheBridgeTextAndChangeNothing) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // An absent key and a value of the wrong type have separate wordings, and each names both
  // argument and command. The text is compared whole, so a change in quoting fails too.
  const Case cases[] = {
      {"editor_ventana_reclamar", Json::object(),
       "invalid args `ruta` for command `editor_ventana_reclamar`: command editor_ventana_reclamar missing required "
       "key ruta"},
      {"editor_ventana_tomar",
       {{"ruta", 3}},
       "invalid args `ruta` for command `editor_ventana_tomar`: invalid type: integer `3`, expected a string"},
      {"editor_ventana_abiertas",
       {{"rutas", "/a.md"}},
       "invalid args `rutas` for command `editor_ventana_abiertas`: invalid type: string \"/a.md\", expected a "
       "sequence"},
      {"editor_ventana_principal",
       {{"carpeta", true}},
       "invalid args `carpeta` for command `editor_ventana_principal`: invalid type: boolean `true`, expected a "
       "string"},
  };
  // Both values are seeded so that a wrongly accepted call would show: `carpeta: true` read as
  // absent would clear the folder, and a report read as empty would drop the note.
  ventanas->with_data([](RegistryData& data) { data.main_folder = "/home/ana/notas"; });
  hold("main", note);
  for (const auto& c : cases) {
    auto reply = send("main", c.command, c.args);
    EXPECT_FALSE(reply.ok) << c.command;
    EXPECT_EQ(reply.value, c.error);
  }
  EXPECT_EQ(main_folder(), "/home/ana/notas");
  EXPECT_EQ(held_by("main"), std::vector<std::string>{note});
}

}  // namespace
