/*
 * Drives whole sign-ins against shell scripts that stand in for the provider tools: start, poll
 * for the address, hand over a code, end. The LoginSlot is the state they share: a start fills it,
 * a poll reads it and empties it after reporting an end once, and end_login_session ends the tool
 * it holds. The scripts leave files in a folder of their own run, from which the tests learn
 * arguments, input and process ids. Tool output arrives in its own time, so the tests wait for a
 * state before they compare it.
 */
#include "src/ai/login.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shell/core/file_descriptor.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using namespace std::chrono_literals;
using tessaro::LoginSlot;
using tessaro::LoginState;

// The state of the slot once `ready` holds, polled as the page polls.
LoginState wait_for_state(LoginSlot& slot, const std::function<bool(const LoginState&)>& ready) {
  LoginState last;
  // 300 polls 10 ms apart give a tool about three seconds.
  for (int i = 0; i < 300; ++i) {
    auto state = tessaro::login_state(slot);
    // An ASSERT would not compile here, since it returns without a value, so the failed case is
    // recorded and then left by hand.
    EXPECT_TRUE(state) << (state ? "" : state.error());
    if (!state) return last;
    last = *state;
    // The matching state is handed back as read. The end of a sign-in is reported by a single
    // poll, so asking the slot again would lose it.
    if (ready(last)) return last;
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "the sign-in never reached the expected state";
  return last;
}

TEST(Login, ClaudeShowsItsAddressRefusesAWrongCodeAndTakesTheRightOne) {
  ai_testing::StandInTools tools;
  // The script logs each code it reads, answers a wrong one on standard error and exits on the
  // right one. The address comes on standard output, so this test needs both streams to be read.
  tools.write("claude", R"(echo 'Browser did not open? Use: https://claude.example/oauth?state=7'
while read -r code; do
  printf '%s\n' "$code" >> "$RUN/codes"
  if [ "$code" = "bueno-123" ]; then echo 'Login successful.'; exit 0; fi
  echo 'Invalid code. Paste the whole code.' >&2
done)");
  LoginSlot slot;
  ASSERT_TRUE(tessaro::start_login(slot, "claude", tools.environment()));
  LoginState shown = wait_for_state(slot, [](auto& s) { return !s.login_url.empty(); });
  EXPECT_TRUE(shown.active);
  EXPECT_EQ(shown.provider, "claude");
  EXPECT_TRUE(shown.needs_code);
  EXPECT_EQ(shown.login_url, "https://claude.example/oauth?state=7");
  EXPECT_FALSE(shown.code_rejected);

  ASSERT_TRUE(tessaro::send_login_code(slot, "malo-1"));
  // A refusal leaves the sign-in active: the same tool goes on waiting and can take another code.
  EXPECT_TRUE(wait_for_state(slot, [](auto& s) { return s.code_rejected; }).active);
  // Handing over the next code clears the mark at once; spaces around it are trimmed.
  ASSERT_TRUE(tessaro::send_login_code(slot, "  bueno-123 \n"));
  // This poll uses up the report of the end, so the provider must be checked on this result and
  // not on a later one.
  LoginState ended = wait_for_state(slot, [](auto& s) { return !s.active; });
  EXPECT_EQ(ended.provider, "claude");  // reported once with its provider...
  EXPECT_FALSE(ended.code_rejected);
  EXPECT_EQ(ended.login_url, "");
  auto after = tessaro::login_state(slot);
  ASSERT_TRUE(after);
  EXPECT_EQ(tessaro::to_json(*after).dump(),  // ...then the slot is empty
            R"({"active":false,"provider":"","needsCode":false,"loginUrl":"","codeRejected":false})");

  // Both codes are in the folder of run 0, so a refused code does not restart the tool.
  EXPECT_EQ(shell::testing::file_content(tools.record() + "/run-0/codes"), "malo-1\nbueno-123\n");
  EXPECT_EQ(tools.runs()[0].arguments, (std::vector<std::string>{"auth", "login"}));
}

TEST(Login, CodexTakesNoCodeAndPrintsItsAddressOnStandardError) {
  ai_testing::StandInTools tools;
  // cat copies standard input until its end, so an input held open would stop the script there.
  // The long sleep then keeps the tool alive until the test ends it.
  tools.write("codex", R"(echo 'Open https://auth.codex.example/device' >&2; /bin/cat > "$RUN/stdin"; /bin/sleep 100)");
  LoginSlot slot;
  ASSERT_TRUE(tessaro::start_login(slot, "codex", tools.environment()));
  LoginState shown = wait_for_state(slot, [](auto& s) { return !s.login_url.empty(); });
  EXPECT_FALSE(shown.needs_code);
  EXPECT_EQ(shown.login_url, "https://auth.codex.example/device");
  // The code is well formed and the sign-in is running, so the provider alone accounts for this
  // refusal.
  EXPECT_EQ(ai_testing::failure(tessaro::send_login_code(slot, "abc")), "Este proveedor no pide código");
  EXPECT_EQ(tools.runs()[0].arguments, std::vector<std::string>{"login"});
  // Its input is the null device: nothing to read.
  EXPECT_EQ(shell::testing::file_content(tools.record() + "/run-0/stdin"), "");

  int pid = tools.runs()[0].pid;
  tessaro::end_login_session(slot);
  // Asked straight away and not through waits_for_end: the tool must be gone by the time
  // end_login_session returns.
  EXPECT_TRUE(ai_testing::process_ended(pid));
  EXPECT_FALSE(tessaro::login_state(slot)->active);
}

TEST(Login, ASecondStartEndsTheFirstAndStartsWithoutAnAddress) {
  ai_testing::StandInTools tools;
  // Run 0 alone prints an address, so one seen after the second start could only be left over from
  // the first sign-in.
  tools.write("claude", R"(if [ "$run" = 0 ]; then echo 'https://primera.example'; fi; /bin/sleep 100)");
  LoginSlot slot;
  ASSERT_TRUE(tessaro::start_login(slot, "claude", tools.environment()));
  wait_for_state(slot, [](auto& s) { return !s.login_url.empty(); });
  ASSERT_TRUE(tessaro::start_login(slot, "claude", tools.environment()));
  // The second script records its own run, perhaps a little after start_login has returned.
  // Without this wait the record at index 1 might not be there yet.
  ASSERT_TRUE(tools.wait_for_runs(2));
  EXPECT_TRUE(ai_testing::process_ended(tools.runs()[0].pid));
  auto second = tessaro::login_state(slot);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->active);
  EXPECT_EQ(second->login_url, "");
  tessaro::end_login_session(slot);
  EXPECT_TRUE(ai_testing::process_ended(tools.runs()[1].pid));
}

TEST(Login, EndingASignInWaitsNotForWhatItsToolLeftHoldingItsOutput) {
  ai_testing::StandInTools tools;
  // setsid takes the sleeper out of the tool's group, and it keeps both output pipes open, so
  // the readers never see their end: only their stop lets the session go.
  tools.write(
      "codex",
      R"(/usr/bin/setsid /bin/sh -c "echo \$\$ > '$RUN/detached.tmp'; mv '$RUN/detached.tmp' '$RUN/detached'; exec /bin/sleep 30" &
while [ ! -e "$RUN/detached" ]; do :; done
echo 'Open https://auth.codex.example/device' >&2; /bin/sleep 100)");
  LoginSlot slot;
  ASSERT_TRUE(tessaro::start_login(slot, "codex", tools.environment()));
  wait_for_state(slot, [](auto& s) { return !s.login_url.empty(); });
  // The script prints its address after the file exists, and the file is renamed into place once
  // written. Having seen the address, the test can count on a complete process id here.
  const int detached = std::stoi(shell::testing::file_content(tools.record() + "/run-0/detached"));

  auto start = std::chrono::steady_clock::now();
  tessaro::end_login_session(slot);
  // The detached sleeper holds the pipes for 30 seconds, so an end that waited for them to close
  // would go well past this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(ai_testing::process_ended(tools.runs()[0].pid));
  // The sleeper is still alive, which shows that the pipes were still held while the session
  // ended. Nothing else ends it, so the test does.
  EXPECT_FALSE(ai_testing::process_ended(detached));
  ::kill(detached, SIGKILL);
}

TEST(Login, StartRefusals) {
  ai_testing::StandInTools tools;
  LoginSlot slot;
  // Three stages fail in turn, each with its own text: a name that differs in letter case, a known
  // name whose tool is not there, and a tool file that cannot be run.
  EXPECT_EQ(ai_testing::failure(tessaro::start_login(slot, "Claude", tools.environment())),
            "Ese proveedor no está disponible");
  EXPECT_EQ(ai_testing::failure(tessaro::start_login(slot, "claude", tools.environment())),
            "Primero instalá la aplicación del proveedor");
  // Found but not executable: it cannot be started.
  shell::testing::put_file(tools.path("codex"), "no soy un programa");
  EXPECT_EQ(ai_testing::failure(tessaro::start_login(slot, "codex", tools.environment())),
            "No se pudo abrir el inicio de sesión");
}

// No sign-in is running, so all these codes fail and the text tells which check stopped them. The
// shape is looked at first; a well-formed code gets as far as the missing sign-in.
TEST(Login, CodeShapeAndTheWaitingSignIn) {
  LoginSlot slot;
  struct Case {
    std::string code;
    bool well_formed;
  };
  // 512 characters pass and 513 do not. Blanks around a code are trimmed before the check, so a
  // code of blanks counts as empty, while a space inside, the delete character or a letter outside
  // ASCII spoils the shape.
  const Case cases[] = {
      {"abc-DEF_123~!", true},
      {"  recortado \t\n", true},
      {std::string(512, 'x'), true},
      {"", false},
      {"   ", false},
      {"con espacio", false},
      {std::string(513, 'x'), false},
      {"ñandú", false},
      {std::string("a\x7f"), false},
  };
  for (const auto& c : cases) {
    auto sent = tessaro::send_login_code(slot, c.code);
    ASSERT_FALSE(sent);
    EXPECT_EQ(ai_testing::failure(sent),
              c.well_formed ? "No hay una conexión esperando un código" : "Ese código no tiene la forma esperada")
        << '"' << c.code << '"';
  }
}

TEST(Login, ACodeForAToolThatHasEndedCannotBeDelivered) {
  ai_testing::StandInTools tools;
  tools.write("claude", "exit 0");
  LoginSlot slot;
  ASSERT_TRUE(tessaro::start_login(slot, "claude", tools.environment()));
  ASSERT_TRUE(tools.wait_for_runs(1));
  // The tool has to be dead before the code is sent, and no login_state call may come in between:
  // that would report the end and empty the slot, and the refusal would then be the one for no
  // waiting sign-in.
  ASSERT_TRUE(ai_testing::waits_for_end(tools.runs()[0].pid));
  EXPECT_EQ(ai_testing::failure(tessaro::send_login_code(slot, "abc")),
            "No se pudo entregar el código; probá conectar de nuevo");
}

TEST(Login, OpeningTheAddressChecksItsShape) {
  std::vector<std::string> opened;
  // Records the addresses that pass the check in place of opening a browser.
  tessaro::UrlOpener open = [&](std::string_view url) -> shell::Status {
    opened.emplace_back(url);
    return {};
  };
  struct Case {
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://", true},
      {"https://claude.ai/oauth?x=ñ", true},
      {"https://a.example/" + std::string(2048 - 18, 'a'), true},
      {"https://a.example/" + std::string(2048 - 17, 'a'), false},
      {"http://a.example", false},
      {"https:/", false},
      {"https://a\tb", false},
      {"https://a\x7f"
       "b",
       false},
      {"https://a\u0085b", false},
      {"HTTPS://a.example", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) {
    auto answer = tessaro::open_login_url(c.url, open);
    EXPECT_EQ(answer.has_value(), c.accepted) << c.url;
    if (!c.accepted) {
      EXPECT_EQ(ai_testing::failure(answer), "La dirección de acceso no es válida") << c.url;
    }
  }
  // Three rows are accepted, so none of the refused addresses reached the opener. The bare scheme
  // is enough to pass.
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], "https://");

  auto failing = tessaro::open_login_url("https://a.example",
                                         [](std::string_view) -> shell::Status { return shell::fail("no browser"); });
  // The opener's own text, "no browser", is replaced by a general one.
  EXPECT_EQ(ai_testing::failure(failing), "No se pudo abrir la página de acceso");
}

TEST(Login, ALockLeftByAFailedHolderIsNeverTakenOver) {
  ai_testing::StandInTools tools;
  tools.write("claude", "/bin/sleep 100");
  LoginSlot slot;
  ASSERT_TRUE(tessaro::start_login(slot, "claude", tools.environment()));
  ASSERT_TRUE(tools.wait_for_runs(1));
  int waiting = tools.runs()[0].pid;
  // The throw makes this call answer false and leaves the slot unusable. Each later operation on
  // it fails with a text of its own, while the tool started above keeps running.
  EXPECT_FALSE(slot.with([](auto&) { throw std::runtime_error("a holder fails"); }));

  EXPECT_EQ(ai_testing::failure(tessaro::login_state(slot)), "No se pudo revisar la conexión");
  EXPECT_EQ(ai_testing::failure(tessaro::send_login_code(slot, "abc")), "No se pudo entregar el código");
  EXPECT_EQ(ai_testing::failure(tessaro::start_login(slot, "claude", tools.environment())),
            "No se pudo iniciar la conexión");
  // The tool started for the refused start is not left behind unrecorded: ended and reaped.
  EXPECT_EQ(ai_testing::child_processes(), std::set<int>{waiting});
  // The exit hook ends nothing: the waiting tool is still there.
  tessaro::end_login_session(slot);
  // The slot can no longer end this tool, so the test does it. The negative id in the kill below
  // addresses the whole process group, not one process.
  EXPECT_FALSE(ai_testing::process_ended(waiting));
  ::kill(-waiting, SIGKILL);
}

}  // namespace
