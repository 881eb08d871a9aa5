// The update service end to end against a loopback HTTP server: a signed update installs over
// a stand-in program file; every kind of bad update is refused with that file untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell/updater/self_process.h"
#include "shell/updater/updater_service.h"
#include "support/fake_app.h"
#include "support/fs_test_support.h"
#include "support/reply_capture.h"
#include "support/updater_test_support.h"

namespace {

using shell::CommandReply;
using shell::Json;
using shell::testing::file_content;
using shell::testing::make_folder;
using shell::testing::names_in;
using shell::testing::put_file;
using shell::testing::TempFolder;
using updater_testing::Algorithm;
using updater_testing::Answer;
using updater_testing::LoopbackServer;
using updater_testing::TestSigner;
using namespace std::chrono_literals;

constexpr const char* kManifestPath = "/downloads/updater/latest.json";
constexpr const char* kFilePath = "/downloads/linux/corvela-tessaro-1.6.17";
// Split after the escape, because \x7f would otherwise take in the E as a further hex digit.
const std::string kOldProgram =
    "\x7f"
    "ELF program 1.6.16";
// 20 bytes of text and 100,000 of filling, 100,020 in all. The tests below that cut or stall the
// transfer do so at 5,000 and 40,000 bytes, well inside it.
const std::string kNewProgram = std::string(
                                    "\x7f"
                                    "ELF program 1.6.17 ") +
                                std::string(100'000, 'n');

// What the service passed to its relaunch step, recorded instead of replacing the test process.
struct Handover {
  std::string program;
  std::vector<std::string> arguments;
};

// Each test publishes a release on the loopback server, starts a service with start() and drives
// it with call(), as the page in the main window would. The service's target, download folder and
// relaunch step all point into the fixture, so the results can be read from the temporary folder,
// from handovers_ and from the events of app_.
class UpdaterService : public ::testing::Test {
 protected:
  void SetUp() override {
    make_folder(root_ / "bin");
    put_file(program(), kOldProgram);
    ::chmod(program().c_str(), 0755);
    config_.version = "1.6.16";
    config_.identifier = "com.zelmora.corvelaEditor";
    // The test server speaks plain http, which init() refuses unless this is set.
    config_.deployment.loopback_testing = true;
    config_.updater = {{"endpoints", {server_.url(kManifestPath)}}, {"pubkey", signer_.public_key_base64()}};
    app_.windows = {"main"};
  }

  std::string program() const { return root_ / "bin/corvela-tessaro"; }
  std::string downloads() const { return root_ / "cache/com.zelmora.corvelaEditor"; }

  // The second limit is how long a transfer may go without data, as the stall test shows by
  // setting it to 400 ms. The relaunch step captures this, so a service must not outlive the
  // fixture; the tests keep theirs in local variables.
  std::unique_ptr<shell::ShellService> start(shell::updater::DownloadLimits limits = {2'000ms, 30'000ms}) {
    shell::updater::UpdaterOverrides overrides;
    overrides.target = program();
    overrides.download_parent = downloads();
    overrides.limits = limits;
    overrides.relaunch = [this](const std::string& to, const std::vector<std::string>& arguments) -> shell::Status {
      handovers_.push_back({to, arguments});
      // An empty status reports success, so the install command goes on to send its reply, which
      // the tests wait for.
      return {};
    };
    auto service = shell::updater::make_updater_service(std::move(overrides));
    auto ready = service->init(config_);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(ready) << (ready ? "" : ready.error().message);
    return service;
  }

  // Sends one command as the main window with an empty grant and waits for its reply. A reply that
  // never comes is recorded as a failure and turned into an error reply, so callers can always
  // read ok and value.
  CommandReply call(shell::ShellService& service, const std::string& command, Json args = Json::object()) {
    testing_support::ReplyCapture capture;
    shell::CommandRequest request{"plugin:updater|" + command, std::move(args), "main", &app_, capture.replier()};
    service.call(command, std::move(request), {});
    auto reply = capture.wait();
    EXPECT_TRUE(reply) << command << " gave no reply";
    return reply.value_or(CommandReply::error("no reply"));
  }

  /// Publishes a release: its manifest and its file.
  void publish(const std::string& version, const std::string& signature, const Answer& file) {
    Json manifest = {{"version", version},
                     {"notes", "Mejoras de estabilidad"},
                     {"pub_date", "2026-02-01T09:00:00Z"},
                     {"platforms", {{"linux-x86_64", {{"signature", signature}, {"url", server_.url(kFilePath)}}}}}};
    // An answer replaces the one set before for the same path. That lets a test publish again, or
    // spoil just one of the two answers afterwards.
    server_.answer(kManifestPath, {manifest.dump()});
    server_.answer(kFilePath, file);
  }

  // The whole outcome of a refused update: the old program's bytes, no other file beside it, no
  // download left behind and no relaunch.
  void expect_nothing_replaced() {
    EXPECT_EQ(file_content(program()), kOldProgram);
    EXPECT_EQ(names_in(root_ / "bin"), std::set<std::string>{"corvela-tessaro"}) << "no temporary beside the program";
    // A refusal during the check may come before the download folder was ever made, so its absence
    // is fine.
    if (std::filesystem::exists(downloads())) {
      EXPECT_TRUE(names_in(downloads()).empty()) << "no download left";
    }
    EXPECT_TRUE(handovers_.empty());
  }

  /// The progress events the page was sent, in order.
  std::vector<Json> progress() {
    std::vector<Json> payloads;
    for (const auto& sent : app_.events) {
      // Checked for every event sent and not just for progress, so nothing may go to another
      // window.
      EXPECT_EQ(sent.label, "main");
      if (sent.event == shell::updater::kProgressEvent) payloads.push_back(sent.payload);
    }
    return payloads;
  }

  // Torn down from the bottom: the server first, so that no transfer a failing test left
  // behind can keep the fake application's task threads from joining.
  TempFolder root_;
  std::vector<Handover> handovers_;
  TestSigner signer_;
  config::AppConfig config_;
  testing_support::FakeApp app_;
  LoopbackServer server_;
};

TEST_F(UpdaterService, AGoodSignatureInstallsAndHandsOver) {
  // Both rounds share one fixture, so the program file, the events and the handovers are reset
  // first. Without that, the second round would start with the new program already in place and
  // count the first one's handover.
  for (Algorithm algorithm : {Algorithm::Prehashed, Algorithm::Legacy}) {
    SCOPED_TRACE(algorithm == Algorithm::Legacy ? "legacy Ed" : "prehashed ED");
    put_file(program(), kOldProgram);
    app_.events.clear();
    handovers_.clear();
    publish("1.6.17", signer_.signature_base64(kNewProgram, algorithm), {kNewProgram});
    auto service = start();

    CommandReply offer = call(*service, "check", {{"timeout", 5000}});
    ASSERT_TRUE(offer.ok) << offer.value;
    ASSERT_TRUE(offer.value.is_object()) << offer.value;
    EXPECT_EQ(offer.value["version"], "1.6.17");
    EXPECT_EQ(offer.value["currentVersion"], "1.6.16");
    EXPECT_EQ(offer.value["date"], "2026-02-01T09:00:00Z");
    EXPECT_EQ(offer.value["body"], "Mejoras de estabilidad");

    // The id from the offer links the two commands: download_and_install names the update by rid
    // and carries no version or address of its own.
    CommandReply installed = call(*service, "download_and_install", {{"rid", offer.value["rid"]}});
    ASSERT_TRUE(installed.ok) << installed.value;
    EXPECT_EQ(file_content(program()), kNewProgram);
    // The mask drops the file type and keeps the permission bits along with setuid, setgid and
    // sticky, none of which may be set.
    struct stat info{};
    ASSERT_EQ(::stat(program().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(names_in(root_ / "bin"), std::set<std::string>{"corvela-tessaro"});
    EXPECT_TRUE(names_in(downloads()).empty()) << "the download goes once installed";

    // The installed file, not /proc/self/exe, with the arguments the process started with.
    ASSERT_EQ(handovers_.size(), 1u);
    EXPECT_EQ(handovers_[0].program, program());
    EXPECT_EQ(handovers_[0].arguments, shell::updater::process_arguments().value());

    auto events = progress();
    // At least Started, one Progress and Finished. How many Progress events arrive depends on how
    // the transfer is cut up, so only their sum is checked.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), Json({{"event", "Started"}, {"data", {{"contentLength", kNewProgram.size()}}}}));
    EXPECT_EQ(events.back(), Json({{"event", "Finished"}}));
    std::uint64_t received = 0;
    // Skips the first and the last event. The chunk lengths in between must add up to the
    // announced 100,020 bytes, so they are increments and not running totals.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "Progress");
      received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(received, kNewProgram.size());
  }
}

TEST_F(UpdaterService, RefusesBadUpdatesAndReplacesNothing) {
  // Has a secret key of its own. Given the program's key id below, it gets past the id comparison
  // and fails only at the signature.
  TestSigner stranger;
  shell::updater::KeyId other_id{9, 9, 9, 9, 9, 9, 9, 9};
  struct Case {
    const char* name;
    std::string version;
    std::string signature;
    Answer file;
    // Where the refusal comes: "current" (the check finds nothing), "check" (it fails) or
    // "download" (the check offers it, the download fails); and a part of the error.
    std::string refused_at;
    // Left empty for "current", where the check succeeds with a null value and there is no error
    // to compare.
    std::string error;
  };
  // The stage depends on what the manifest alone can reveal. A wrong key id or a forged trusted
  // comment shows in the signature text, so the check already fails. A signature over other bytes
  // has an intact envelope and is offered; the mismatch appears only once the file is there. The
  // truncated answer carries 5,000 bytes together with the full size of 100,020.
  const std::vector<Case> cases = {
      {"a signature over other bytes",
       "1.6.17",
       signer_.signature_base64("another program"),
       {kNewProgram},
       "download",
       "the signature of the update does not verify"},
      {"a signature by another key",
       "1.6.17",
       stranger.with_key_id(signer_.key_id()).signature_base64(kNewProgram),
       {kNewProgram},
       "check",
       "trusted comment"},
      {"a wrong key id",
       "1.6.17",
       signer_.with_key_id(other_id).signature_base64(kNewProgram),
       {kNewProgram},
       "check",
       "is signed with key 0909090909090909"},
      {"an older version", "1.6.15", signer_.signature_base64(kNewProgram), {kNewProgram}, "current", ""},
      {"the same version", "1.6.16", signer_.signature_base64(kNewProgram), {kNewProgram}, "current", ""},
      {"a pre-release of the running version",
       "1.6.16-rc.2",
       signer_.signature_base64(kNewProgram),
       {kNewProgram},
       "current",
       ""},
      {"a truncated download",
       "1.6.17",
       signer_.signature_base64(kNewProgram),
       {kNewProgram.substr(0, 5'000), 200, kNewProgram.size()},
       "download",
       "the download of"},
      {"a missing file", "1.6.17", signer_.signature_base64(kNewProgram), {"", 404}, "download", "404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_.events.clear();
    publish(c.version, c.signature, c.file);
    auto service = start();
    // The server's count runs on through all the cases, so it is compared with its value at the
    // start of this one.
    int downloads_before = server_.requests(kFilePath);
    CommandReply offer = call(*service, "check", {{"timeout", 5000}});
    if (c.refused_at == "current") {
      ASSERT_TRUE(offer.ok) << offer.value;
      EXPECT_TRUE(offer.value.is_null()) << offer.value;
      // Nothing was offered, so there is nothing to install either.
      CommandReply installed = call(*service, "download_and_install", {{"rid", 1}});
      EXPECT_FALSE(installed.ok);
      EXPECT_EQ(server_.requests(kFilePath), downloads_before);
    } else if (c.refused_at == "check") {
      ASSERT_FALSE(offer.ok) << offer.value;
      EXPECT_NE(offer.value.get<std::string>().find(c.error), std::string::npos) << offer.value;
    } else {
      // The offer must have been made, otherwise the failure below would not come from the
      // download.
      ASSERT_TRUE(offer.ok && offer.value.is_object()) << offer.value;
      CommandReply installed = call(*service, "download_and_install", {{"rid", offer.value["rid"]}});
      ASSERT_FALSE(installed.ok);
      EXPECT_NE(installed.value.get<std::string>().find(c.error), std::string::npos) << installed.value;
      // Finished must not be sent even where every byte arrived, as with the signature over other
      // bytes: the event stands for a verified download and not just a complete one.
      for (const Json& event : progress()) EXPECT_NE(event["event"], "Finished");
    }
    expect_nothing_replaced();
  }
}

TEST_F(UpdaterService, RefusesAManifestThatDoesNotParse) {
  // A document cut short, an HTML page and an empty body. The server answers each of them
  // normally, so the refusal has to come from reading the content.
  for (std::string text : {"{\"version\": \"1.6.17\", \"platforms\": {", "<html>Bad gateway</html>", ""}) {
    server_.answer(kManifestPath, {text});
    auto service = start();
    CommandReply offer = call(*service, "check");
    ASSERT_FALSE(offer.ok) << text;
    EXPECT_NE(offer.value.get<std::string>().find("the update manifest"), std::string::npos) << offer.value;
    expect_nothing_replaced();
  }
}

TEST_F(UpdaterService, ADownloadThatStallsFails) {
  // The transfer stops after 40,000 of the 100,020 bytes. The service below allows 400 ms without
  // data where the default is 30,000, so the test ends quickly.
  publish("1.6.17", signer_.signature_base64(kNewProgram), {kNewProgram, 200, std::nullopt, 0ms, 40'000});
  auto service = start({2'000ms, 400ms});
  CommandReply offer = call(*service, "check");
  ASSERT_TRUE(offer.ok && offer.value.is_object()) << offer.value;

  auto began = std::chrono::steady_clock::now();
  CommandReply installed = call(*service, "download_and_install", {{"rid", offer.value["rid"]}});
  ASSERT_FALSE(installed.ok);
  EXPECT_NE(installed.value.get<std::string>().find("stopped: no data for 400 ms"), std::string::npos)
      << installed.value;
  // Well above the 400 ms limit to allow for a slow machine, yet far below the default of 30
  // seconds, so it shows that the shorter limit was the one in force.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 4s);
  expect_nothing_replaced();

  // The stalled attempt holds nothing back: once the file is served whole, the same offer installs.
  server_.answer(kFilePath, {kNewProgram});
  CommandReply retried = call(*service, "download_and_install", {{"rid", offer.value["rid"]}});
  ASSERT_TRUE(retried.ok) << retried.value;
  EXPECT_EQ(file_content(program()), kNewProgram);
}

TEST_F(UpdaterService, TheCheckKeepsToItsTimeLimit) {
  publish("1.6.17", signer_.signature_base64(kNewProgram), {kNewProgram});
  // Replaces the published manifest with an answer held back for 3 seconds, ten times the limit
  // the check is given below.
  server_.answer(kManifestPath, {"{}", 200, std::nullopt, 3'000ms});
  auto service = start();
  auto began = std::chrono::steady_clock::now();
  CommandReply offer = call(*service, "check", {{"timeout", 300}});
  ASSERT_FALSE(offer.ok);
  EXPECT_NE(offer.value.get<std::string>().find("within 300 ms"), std::string::npos) << offer.value;
  // Less than the 3 seconds of the held answer, so the check really gave up and did not wait for
  // the server before reporting a timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
}

TEST_F(UpdaterService, DownloadThenInstallAsTwoSteps) {
  publish("1.7.0", signer_.signature_base64(kNewProgram), {kNewProgram});
  auto service = start();
  CommandReply offer = call(*service, "check");
  ASSERT_TRUE(offer.ok && offer.value.is_object()) << offer.value;
  Json rid = {{"rid", offer.value["rid"]}};

  // The id is valid here, but no file has been downloaded for it. Installing must say so and not
  // start a download by itself.
  CommandReply early = call(*service, "install", rid);
  ASSERT_FALSE(early.ok);
  EXPECT_EQ(early.value, "the update has not been downloaded");

  ASSERT_TRUE(call(*service, "download", rid).ok);
  EXPECT_EQ(file_content(program()), kOldProgram) << "a download alone installs nothing";
  EXPECT_EQ(progress().back(), Json({{"event", "Finished"}}));
  EXPECT_TRUE(handovers_.empty());

  // A later check replaces the offer: the earlier id no longer installs anything.
  CommandReply again = call(*service, "check");
  ASSERT_TRUE(again.ok && again.value.is_object());
  // The version on offer is the same, yet the id is new: an id stands for one check and not for
  // one release.
  EXPECT_NE(again.value["rid"], offer.value["rid"]);
  // The file for the old id had been downloaded and verified, and it is refused all the same. The
  // new id therefore needs a download of its own below.
  EXPECT_FALSE(call(*service, "install", rid).ok);
  EXPECT_EQ(file_content(program()), kOldProgram);

  Json new_rid = {{"rid", again.value["rid"]}};
  ASSERT_TRUE(call(*service, "download", new_rid).ok);
  CommandReply installed = call(*service, "install", new_rid);
  ASSERT_TRUE(installed.ok) << installed.value;
  EXPECT_EQ(file_content(program()), kNewProgram);
  // Only the last install hands over; the two refused ones before it left no record.
  ASSERT_EQ(handovers_.size(), 1u);
}

TEST_F(UpdaterService, InstallsOnlyTheBytesItVerifiesAgain) {
  publish("1.6.17", signer_.signature_base64(kNewProgram), {kNewProgram});
  auto service = start();
  CommandReply offer = call(*service, "check");
  ASSERT_TRUE(offer.ok && offer.value.is_object()) << offer.value;
  Json rid = {{"rid", offer.value["rid"]}};
  ASSERT_TRUE(call(*service, "download", rid).ok);

  // Whatever changes the downloaded file between the two steps, the installation reads it anew.
  auto folders = names_in(downloads());
  // The download sits in one folder of its own whose name is not fixed, so the test looks the name
  // up to reach the file.
  ASSERT_EQ(folders.size(), 1u);
  // The first download was verified as it stood. Four more bytes make the content differ from what
  // was signed, as in the minisign test that adds one.
  put_file(downloads() + "/" + *folders.begin() + "/update", kNewProgram + "tail");
  CommandReply installed = call(*service, "install", rid);
  ASSERT_FALSE(installed.ok);
  EXPECT_EQ(installed.value, "the signature of the update does not verify");
  EXPECT_EQ(file_content(program()), kOldProgram);
  // The signature is checked before anything is put beside the program, or at least nothing of it
  // remains there.
  EXPECT_EQ(names_in(root_ / "bin"), std::set<std::string>{"corvela-tessaro"});
  EXPECT_TRUE(handovers_.empty());
}

TEST_F(UpdaterService, RefusesBadArguments) {
  auto service = start();
  // Zero, a negative number and a number given as text. All three get the same error, and the text
  // is not converted.
  for (const Json& args : {Json{{"timeout", 0}}, Json{{"timeout", -5}}, Json{{"timeout", "5000"}}}) {
    CommandReply reply = call(*service, "check", args);
    EXPECT_FALSE(reply.ok) << args;
    EXPECT_EQ(reply.value, "argument `timeout` must be a positive number of milliseconds");
  }
  // An absent id, one given as text and a negative one are all reported as missing.
  for (const Json& args : {Json::object(), Json{{"rid", "1"}}, Json{{"rid", -1}}}) {
    CommandReply reply = call(*service, "download_and_install", args);
    EXPECT_EQ(reply.value, "missing update id `rid`") << args;
  }
  EXPECT_EQ(call(*service, "close").value, "Command plugin:updater|close not found");
  // None of the calls above asked the server for anything, so a bad timeout is refused before the
  // manifest is fetched.
  EXPECT_EQ(server_.requests(kManifestPath), 0);
}

TEST_F(UpdaterService, InitRefusesPlainHttpOutsideLoopbackTests) {
  // The endpoint set in SetUp is a plain http address, so turning this off is all it takes to make
  // the config unacceptable.
  config_.deployment.loopback_testing = false;
  // Built without start(), which expects init() to succeed. No relaunch step is given, as nothing
  // gets as far as an install.
  auto service = shell::updater::make_updater_service({program(), downloads()});
  auto ready = service->init(config_);
  ASSERT_FALSE(ready);
  EXPECT_NE(ready.error().message.find("https only"), std::string::npos) << ready.error().message;

  // With the address allowed again, only the replaced public key can make init() fail. A key that
  // cannot be read thus stops the service at the start and not at the first update.
  config_.deployment.loopback_testing = true;
  config_.updater["pubkey"] = "bm90IGEga2V5";
  EXPECT_FALSE(shell::updater::make_updater_service({program(), downloads()})->init(config_));
}

}  // namespace
