// The whole dictation chain with real components: a PulseAudio server of its own with a pipe
// source, speech made by espeak-ng fed into it in real time, the commands over the real
// capture, converter and engine, and the generated model.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "audio/capture/pulse_host.h"
#include "src/voice/voice.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"
#include "support/voice_test_support.h"
#include "whisper_test_model.h"

// POSIX leaves this declaration to the program; spawn() reads it to hand the parent's environment
// on.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using shell::Json;

// The three escaped bytes are U+FFFD, the replacement character, in UTF-8. The space after them
// ends the last hex escape.
constexpr const char* kScriptedText = "gimilo\xEF\xBF\xBD mimilo migipe zekanu";
// Serves as the source's description, as the name ready() looks for and as the deviceName of the
// start, so the three agree.
constexpr const char* kMicrophone = "Micrófono de prueba";
// Samples per second of the pipe source and of the feeder's pace. It has to match the WAV file,
// whose format chunk speech() skips unread.
constexpr int kSpeechRate = 22'050;

// Tries the colon-separated entries of PATH in order. With "/a:/b", `at` goes 0, 3, 6 and 6 ends
// the loop; min() turns a missing colon into the end of the string. An unset PATH still makes one
// attempt, at "/" plus the tool.
bool on_path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  for (std::size_t at = 0; at <= rest.size();) {
    const std::size_t end = std::min(rest.find(':', at), rest.size());
    if (::access((rest.substr(at, end - at) + "/" + tool).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// Starts a program without waiting for it and gives its pid, or -1 when it could not be started.
// The caller has to reap it with waitpid.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env, const std::string& log) {
  std::vector<std::string> env_storage(extra_env);
  for (char** e = environ; *e; ++e) env_storage.emplace_back(*e);  // the first of a name wins
  std::vector<char*> args, env;
  // The pointers refer to the strings of argv and env_storage, so neither vector may change from
  // here until the spawn is done.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env_storage) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the open, so stderr copies the stdout that already leads to the log; in the other
  // order it would copy the test's own stdout.
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0].c_str(), &files, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&files);
  return failed ? -1 : pid;
}

// A private PulseAudio server (it runs as root here, which it allows with a warning) whose
// only input is a pipe source named like a microphone; PULSE_SERVER points this process at it.
class PulseServer {
 public:
  // Returns without waiting for the server, so ready() has to succeed before a client uses it. The
  // paths are set first because the module arguments contain them.
  PulseServer() {
    socket_ = folder_ / "native";
    fifo_ = folder_ / "mic.fifo";
    pid_ = spawn(
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
         "--log-target=stderr", "--log-level=error", "-L",
         "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1", "-L",
         "module-pipe-source source_name=dictado file=" + fifo_ + " format=s16le rate=" + std::to_string(kSpeechRate) +
             " channels=1 source_properties='device.description=\"" + kMicrophone + "\"'",
         "-L", "module-null-sink"},
        {"HOME=" + folder_.path(), "XDG_RUNTIME_DIR=" + folder_.path()}, folder_ / "pulseaudio.log");
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
  }
  // Waits for the server to exit, so it no longer uses the socket and the pipe when folder_ is
  // destroyed after this body.
  ~PulseServer() {
    ::unsetenv("PULSE_SERVER");
    // A failed spawn leaves -1 here, and kill(-1) would signal every process this one may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  /// Waits until the server lists the pipe source.
  bool ready() {
    // Up to 100 tries with 100 ms between them, about ten seconds plus the calls themselves. Each
    // try makes a new host, so an early failed connection is not carried over. A failed spawn
    // gives false at once.
    for (int attempt = 0; attempt < 100 && pid_ > 0; ++attempt) {
      corvela_voice_core::PulseHost host;
      if (auto devices = host.input_devices()) {
        for (const auto& d : *devices)
          if (d.name == kMicrophone) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  std::string log() const { return shell::testing::file_content(folder_ / "pulseaudio.log"); }
  const std::string& fifo() const { return fifo_; }

 private:
  shell::testing::TempFolder folder_;
  std::string socket_, fifo_;
  pid_t pid_ = -1;
};

// espeak-ng's WAV file: 16-bit mono at 22,050 Hz; the samples of its data chunk.
std::vector<char> speech(const std::string& folder) {
  const std::string wav = folder + "/speech.wav";
  const pid_t pid = spawn({"espeak-ng", "-v", "es", "-w", wav, "Hola, esto es una prueba de dictado local."}, {},
                          folder + "/espeak.log");
  int status = 0;
  // The pid check comes first because waitpid(-1) would reap some other child. A failure gives no
  // samples, which the test's size check reports.
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Walks the RIFF chunks after the 12-byte file header; each has a 4-byte tag and a 4-byte size.
  // A 16-byte format chunk at 12 leads to 36, and if the data chunk is there its samples begin at
  // 44. A data size beyond the file is cut to the bytes present.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0)
      return {bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
              bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(at + 8 + size, bytes.size()))};
    // Chunks are padded to an even length, and the padding byte is not part of the size.
    at += 8 + size + (size & 1);
  }
  return {};
}

// Calls the command directly and blocks for its reply, at most 25 waits; a command that never
// answers becomes an error reply.
shell::CommandReply run(void (*command)(shell::CommandRequest&), const char* name, testing_support::FakeApp& app,
                        Json args = Json::object()) {
  testing_support::ReplyCapture capture;
  shell::CommandRequest request{name, std::move(args), "main", &app, capture.replier()};
  command(request);
  auto reply = capture.wait();
  for (int i = 0; i < 24 && !reply; ++i) reply = capture.wait();  // a transcription may take a while
  return reply.value_or(shell::CommandReply::error("no reply"));
}

TEST(VoiceChain, SpeechThroughPulseAudioEndsAsTheEnginesText) {
  if (!on_path("pulseaudio") || !on_path("espeak-ng"))
    GTEST_SKIP() << "needs pulseaudio and espeak-ng (tools/debian-packages.txt installs them)";
  // Made before the child processes and the app: they inherit the limit.
  voice_testing::OneProcessor one_processor;
  voice_testing::VoiceDataHome home;
  home.install("ggml-small-q8_0.bin", voice_fixtures::tiny_test_model_path());
  home.settings(R"({"model_id":"small-q8_0","language":"es"})");
  const std::vector<char> pcm = speech(home.root());
  // The size is in bytes, two per sample: 22,050 bytes are 11,025 samples, or 0.5 s.
  ASSERT_GT(pcm.size(), static_cast<std::size_t>(kSpeechRate));  // more than half a second

  // Declared before the app, so it is destroyed after it and outlives the recording side.
  PulseServer server;
  ASSERT_TRUE(server.ready()) << server.log();
  testing_support::FakeApp app;
  ASSERT_TRUE(app.state().manage(std::make_shared<tessaro::VoiceState>()));

  // The recording runs before the first sample is written, so the start of the speech is not lost.
  auto started = run(&tessaro::editor_voice_start, "editor_voice_start", app, Json{{"deviceName", kMicrophone}});
  ASSERT_TRUE(started.ok) << started.value.dump() << "\n" << server.log();

  // The pipe source passes on what it is given as it comes, so speech goes in 20 ms pieces.
  std::atomic<bool> fed{false};
  // The thread refers to locals of the test, and an ASSERT before join() would return and destroy
  // a joinable thread, which ends the process. `fed` is set even when the pipe cannot be opened,
  // or the polling loop would not end.
  std::thread feeder([&] {
    const int fd = ::open(server.fifo().c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      // 22,050 / 50 = 441 samples, times two bytes = 882 bytes for 20 ms.
      const std::size_t piece = kSpeechRate / 50 * 2;
      // Deadlines are counted from this one start, so a late wake-up does not slow down the pieces
      // that follow.
      auto next = std::chrono::steady_clock::now();
      for (std::size_t at = 0; at < pcm.size(); at += piece) {
        const std::size_t n = std::min(piece, pcm.size() - at);
        if (::write(fd, pcm.data() + at, n) != static_cast<ssize_t>(n)) break;
        next += 20ms;
        std::this_thread::sleep_until(next);
      }
      ::close(fd);
    }
    fed = true;
  });
  // The level is sampled while speech is going in, since it describes the running recording and
  // would be gone after the stop.
  double loudest = 0;
  while (!fed) {
    auto level = run(&tessaro::editor_voice_level, "editor_voice_level", app);
    if (level.ok && level.value.is_number()) loudest = std::max(loudest, level.value.get<double>());
    std::this_thread::sleep_for(80ms);
  }
  feeder.join();
  std::this_thread::sleep_for(300ms);  // the last pieces reach the recording

  auto text = run(&tessaro::editor_voice_stop, "editor_voice_stop", app);
  EXPECT_GE(loudest, 0.008) << "speech counts as speech";
  ASSERT_TRUE(text.ok) << text.value.dump();
  EXPECT_EQ(text.value, Json(kScriptedText));
  // The first stop emptied the slot, so a second one finds no dictation.
  auto again = run(&tessaro::editor_voice_stop, "editor_voice_stop", app);
  EXPECT_EQ(again.value, Json("No hay un dictado en curso."));
}

}  // namespace
