/*
 * Runs the five voice commands against a scripted audio layer and the generated model, and checks
 * the replies, the recording slot and the model cache. A test sets the layer's blocks, sends a
 * start, during which the fake stream delivers them, and then a stop, which ends the capture and,
 * for a long enough recording, looks up the model and transcribes. The steps given to VoiceState
 * wrap the library's own, so a flag in Faults can make one of them fail. Layer, faults and state
 * are shared between fixture and app, which lets a test change or inspect them between commands.
 * The last two tests call helper functions without an app.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "shell/bridge/bridge_message.h"
#include "src/voice/voice.h"
#include "src/voice/voice_model.h"
#include "support/fake_app.h"
#include "support/reply_capture.h"
#include "support/voice_test_support.h"
#include "whisper_test_model.h"

namespace {

using shell::Json;
using testing_support::FakeApp;
using testing_support::ReplyCapture;
using voice_testing::FakeAudioHost;
using voice_testing::FakeLayer;
using voice_testing::VoiceDataHome;

// The generated model gives this text for a constant signal here and for speech in
// voice_chain_test.cpp, so it proves that the engine ran, not what it heard.
constexpr const char* kScriptedText = "gimilo\xEF\xBF\xBD mimilo migipe zekanu";

// A command's outcome; when `ok` is false, `value` holds the error text.
struct Answer {
  bool ok;
  Json value;
  std::string wire;  // the reply as the page reads it
};

namespace core = corvela_voice_core;

// Faults put into the voice library's steps; with none set, the library's own steps run.
struct Faults {
  // The flags are atomic because the test thread sets them while a step may read them on one of
  // the app's pool threads.
  std::atomic<bool> audio{false};        // the capture ends with a conversion error
  std::atomic<bool> recognition{false};  // the engine reports a failed transcription
  std::atomic<bool> crash{false};        // the engine ends abnormally
};

// The lambdas share ownership of the faults and read the flags at each call, so a test can switch
// them after the state was built.
tessaro::DictationSteps steps_with(const std::shared_ptr<Faults>& faults) {
  tessaro::DictationSteps steps;
  steps.stop_capture = [faults](core::Recorder&& recorder) -> core::VoiceResult<core::AudioClip> {
    // Runs even when the fault is set, so the recorder is really consumed, as in a conversion that
    // fails after the capture; the fault then replaces the clip.
    auto clip = core::stop_capture(std::move(recorder));
    if (faults->audio) return core::voice_error(core::VoiceCoreErrorKind::Audio, "resampleo: falla inyectada");
    return clip;
  };
  steps.transcribe = [faults](const core::LoadedModel& model, const core::AudioClip& clip,
                              const std::optional<std::string>& language) -> core::VoiceResult<core::Transcript> {
    // Thrown instead of returned, to check that the command turns an exception into a reply.
    if (faults->crash) throw std::runtime_error("falla inyectada");
    if (faults->recognition)
      return core::voice_error(core::VoiceCoreErrorKind::Transcription, "falló la transcripción: inyectada");
    return core::transcribe(model, clip, language);
  };
  return steps;
}

class VoiceCommands : public ::testing::Test {
 protected:
  // The factory holds its own reference to the layer, so whichever host it makes works on the
  // layer the tests script and inspect.
  VoiceCommands() {
    state_ = std::make_shared<tessaro::VoiceState>([layer = layer_] { return std::make_unique<FakeAudioHost>(layer); },
                                                   steps_with(faults_));
    // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
    EXPECT_TRUE(app_.state().manage(state_));
    // The two names differ only in their blanks, which shows whether a requested name was trimmed.
    // The default device is not in this list.
    layer_->devices = {{"usb", "USB Mic"}, {"usb-blank", " USB Mic "}};
  }

  // Runs the command and blocks until its reply arrives, then keeps it both as a value and
  // encoded. Without a reply the test is marked as failed and gets a plain failed Answer, so
  // callers need no check of their own.
  Answer send(void (*command)(shell::CommandRequest&), const char* name, Json args = Json::object()) {
    ReplyCapture capture;
    shell::CommandRequest request{name, std::move(args), "main", &app_, capture.replier()};
    command(request);
    // A transcription may take longer than one wait.
    auto reply = capture.wait();
    for (int i = 0; i < 24 && !reply; ++i) reply = capture.wait();
    EXPECT_TRUE(reply) << name;
    return reply ? Answer{reply->ok, reply->value, shell::encode_reply(*reply)} : Answer{false, nullptr, ""};
  }
  Answer start(Json args = Json::object()) {
    return send(&tessaro::editor_voice_start, "editor_voice_start", std::move(args));
  }
  Answer stop() { return send(&tessaro::editor_voice_stop, "editor_voice_stop"); }
  Answer cancel() { return send(&tessaro::editor_voice_cancel, "editor_voice_cancel"); }
  Answer level() { return send(&tessaro::editor_voice_level, "editor_voice_level"); }
  Answer status() { return send(&tessaro::editor_voice_status, "editor_voice_status"); }

  // No model is present until a test calls this. The link's name decides which catalogue model the
  // lookup sees; the content is the generated model either way.
  void with_model(std::string_view file = "ggml-small-q8_0.bin") {
    home_.install(file, voice_fixtures::tiny_test_model_path());
  }
  // Id of the device of the newest stream, or "" when none was built. The lock is the one the fake
  // host holds while it adds an id.
  std::string last_opened() {
    std::lock_guard lock(layer_->lock);
    return layer_->opened.empty() ? "" : layer_->opened.back();
  }

  voice_testing::OneProcessor one_processor_;  // before the app, whose pool threads inherit it
  // Members are destroyed in reverse order, so the app is gone before the folder and the
  // environment variable are put back.
  VoiceDataHome home_;
  std::shared_ptr<FakeLayer> layer_ = std::make_shared<FakeLayer>();
  std::shared_ptr<Faults> faults_ = std::make_shared<Faults>();
  FakeApp app_;
  std::shared_ptr<tessaro::VoiceState> state_;
};

// Failed commands carry their bare sentence as the value, so the comparison is between two Json
// strings.
Json error(const char* text) { return Json(text); }

TEST_F(VoiceCommands, TheRecordingSlotFollowsStartCancelAndStop) {
  with_model();
  // 3,200 samples at 16,000 Hz are 0.2 s. The value 0.25 is exact in binary, so the level can be
  // compared for equality below.
  layer_->blocks = voice_testing::blocks_of(3'200, 0.25f);

  // Asked twice to show that a refused stop leaves the empty slot as it was.
  EXPECT_EQ(stop().value, error("No hay un dictado en curso."));
  EXPECT_EQ(stop().value, error("No hay un dictado en curso."));
  EXPECT_EQ(level().value, Json(0.0));
  // A cancel with nothing to cancel succeeds, unlike a stop.
  EXPECT_EQ(cancel().value, Json(nullptr));

  Answer first = start();
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.value, Json(nullptr));
  Answer second = start();
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.value, error("Ya hay un dictado en curso."));
  // A refused start must neither replace the running stream nor leave a second one open.
  EXPECT_EQ(layer_->live_streams, 1) << "the first recording goes on";
  EXPECT_EQ(level().value, Json(0.25)) << "the level of the running recording";

  EXPECT_EQ(cancel().value, Json(nullptr));
  EXPECT_EQ(layer_->live_streams, 0);
  EXPECT_EQ(cancel().value, Json(nullptr));
  EXPECT_EQ(level().value, Json(0.0));
  EXPECT_EQ(stop().value, error("No hay un dictado en curso."));

  // After a stop the slot is free at once.
  EXPECT_TRUE(start().ok);
  EXPECT_EQ(stop().value, Json(""));  // 0.2 s: too short to transcribe
  EXPECT_TRUE(start().ok);
  EXPECT_EQ(cancel().value, Json(nullptr));
}

TEST_F(VoiceCommands, TheModelLookupComesBeforeTheSlot) {
  EXPECT_EQ(start().value, error("Corvela Voice no tiene un modelo local descargado. Abrilo una vez para instalarlo."));
  with_model();
  EXPECT_TRUE(start().ok);
  // Removes only the link, so the generated model itself stays for later use.
  std::filesystem::remove(home_.models() + "/ggml-small-q8_0.bin");
  // Even with a recording running, the lookup's text, not "Ya hay…"; the recording goes on.
  EXPECT_EQ(start().value, error("Corvela Voice no tiene un modelo local descargado. Abrilo una vez para instalarlo."));
  EXPECT_EQ(layer_->live_streams, 1);
}

TEST_F(VoiceCommands, DeviceNameChoosesTheMicrophone) {
  with_model();
  // The name of device "usb", which the rows without a usable deviceName should open.
  home_.settings(R"({"mic_device":"USB Mic"})");
  struct Case {
    Json args;
    const char* opened;
  };
  const Case cases[] = {
      {Json::object(), "usb"},                      // absent: the voice product's setting
      {Json{{"deviceName", nullptr}}, "usb"},
      {Json{{"deviceName", ""}}, "usb"},
      {Json{{"deviceName", " \t\u3000"}}, "usb"},   // blanks only count as none
      {Json{{"deviceName", " USB Mic "}}, "usb-blank"},  // passed with its blanks
      {Json{{"deviceName", "Otro"}}, "default"},    // no such device: the default input
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(start(c.args).ok) << c.args.dump();
    EXPECT_EQ(last_opened(), c.opened) << c.args.dump();
    // Frees the slot; otherwise the next row's start would be refused.
    cancel();
  }
  // A value of the wrong type is refused and not treated as absent, so the setting is not used.
  Answer wrong = start(Json{{"deviceName", 5}});
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.value, error("invalid args `deviceName` for command `editor_voice_start`: invalid type: integer `5`, "
                               "expected a string"));
}

TEST_F(VoiceCommands, AMicrophoneThatFailsLeavesTheSlotEmpty) {
  with_model();
  // The fake host now fails before it records or builds a stream.
  layer_->build_error = "ocupado";
  EXPECT_EQ(start().value, error("No se pudo usar el micrófono. Revisá el permiso de Corvela Tessaro en Privacidad y "
                                 "seguridad."));
  layer_->build_error.reset();
  // Had the failed start kept the slot, this one would be refused as a second dictation.
  EXPECT_TRUE(start().ok) << "a later start tries again";
}

TEST_F(VoiceCommands, RecordingsUnderFourTenthsOfASecondAreNotTranscribed) {
  with_model();
  home_.settings(R"({"model_id":"small-q8_0"})");
  // One sample below the limit: 16,000 × 0.4 = 6,400. The blocks are 39 of 160 samples and a last
  // one of 159.
  layer_->blocks = voice_testing::blocks_of(6'399);
  ASSERT_TRUE(start().ok);
  EXPECT_EQ(stop().value, Json(""));
  EXPECT_FALSE(state_->model_cache) << "no model is loaded for a short recording";

  // Exactly 0.4 s, which already counts as long enough.
  layer_->blocks = voice_testing::blocks_of(6'400);
  ASSERT_TRUE(start().ok);
  Answer text = stop();
  EXPECT_TRUE(text.ok);
  EXPECT_EQ(text.value, Json(kScriptedText));
  ASSERT_TRUE(state_->model_cache);
  EXPECT_EQ(state_->model_cache->id, "small-q8_0");
}

TEST_F(VoiceCommands, TheModelIsLoadedOnceAndKeptWhenAnotherFailsToLoad) {
  with_model();
  // 8,000 samples are 0.5 s, above the limit, so this stop loads the model.
  layer_->blocks = voice_testing::blocks_of(8'000);
  ASSERT_TRUE(start().ok);
  ASSERT_EQ(stop().value, Json(kScriptedText));
  ASSERT_TRUE(state_->model_cache);
  // Kept only to compare addresses: the same context afterwards means that the model was not
  // loaded anew.
  const auto* context = state_->model_cache->model.context.get();

  // The same model id again: the cached context is used.
  layer_->blocks = voice_testing::blocks_of(100);  // short: checks the slot, not the cache
  ASSERT_TRUE(start().ok);
  EXPECT_EQ(stop().value, Json(""));
  EXPECT_EQ(state_->model_cache->model.context.get(), context);

  // The voice product switches to a model whose file is broken.
  shell::testing::put_file(home_.models() + "/ggml-large-v3-turbo-q8_0.bin", "no es un modelo");
  // The settings are read again for the next dictation, so the switch needs no restart of the app.
  home_.settings(R"({"model_id":"large-v3-turbo-q8_0"})");
  layer_->blocks = voice_testing::blocks_of(8'000);
  ASSERT_TRUE(start().ok);
  EXPECT_EQ(stop().value, error("No se pudo abrir el modelo local de Corvela Voice."));
  // A model that fails to load must not push out the working one; the cache entry may change only
  // after a successful load.
  EXPECT_EQ(state_->model_cache->model.context.get(), context);
  EXPECT_EQ(state_->model_cache->id, "small-q8_0");
}

TEST_F(VoiceCommands, AModelRemovedDuringTheRecordingIsLookedUpAgain) {
  with_model();
  layer_->blocks = voice_testing::blocks_of(8'000);
  ASSERT_TRUE(start().ok);
  // Removed between start and stop, so the model found at the start can no longer be relied on;
  // the stop has to report the missing model.
  std::filesystem::remove(home_.models() + "/ggml-small-q8_0.bin");
  EXPECT_EQ(stop().value, error("Corvela Voice no tiene un modelo local descargado. Abrilo una vez para instalarlo."));
}

TEST_F(VoiceCommands, EachFailingStepAnswersItsSentenceAndFreesTheSlot) {
  with_model();
  struct Case {
    // A pointer to member, so each row names the flag that the loop sets and clears through
    // faults_.
    std::atomic<bool> Faults::* fault;
    const char* sentence;
  };
  const Case cases[] = {
      {&Faults::audio, "No se pudo procesar el audio del micrófono."},
      {&Faults::recognition, "No se pudo reconocer el dictado."},
      {&Faults::crash, "Falló el dictado local."},
  };
  for (const auto& c : cases) {
    layer_->blocks = voice_testing::blocks_of(8'000);
    // Comes before the fault is set, so that the failure strikes in the stop.
    ASSERT_TRUE(start().ok) << c.sentence;
    (*faults_).*c.fault = true;
    Answer failed = stop();
    (*faults_).*c.fault = false;
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.value, error(c.sentence));
    EXPECT_EQ(layer_->live_streams, 0) << "the stream is closed after: " << c.sentence;
    // The slot is free again (a short recording answers without the engine).
    layer_->blocks = voice_testing::blocks_of(100);
    // Would be refused if the failed stop had left the recording in the slot.
    ASSERT_TRUE(start().ok) << "after: " << c.sentence;
    EXPECT_EQ(stop().value, Json("")) << "after: " << c.sentence;
  }
  // The failures were over with their commands: the next dictation is transcribed.
  layer_->blocks = voice_testing::blocks_of(8'000);
  ASSERT_TRUE(start().ok);
  // Shows that even the thrown exception left the state able to transcribe.
  EXPECT_EQ(stop().value, Json(kScriptedText));
}

TEST_F(VoiceCommands, StatusSaysWhetherAModelIsThere) {
  EXPECT_EQ(status().wire, R"({"ok":{"ready":false,"modelName":null}})");
  // An "x" is enough: the status reports that the file is present and does not load it.
  shell::testing::put_file(home_.models() + "/ggml-small-q8_0.bin", "x");
  // The raw string needs its own delimiter because the model name ends in a parenthesis followed
  // by a quote, which would close a plain one.
  EXPECT_EQ(status().wire, R"json({"ok":{"ready":true,"modelName":"Compacto (Macs con poca RAM)"}})json");
}

TEST(VoiceLevelNumber, IsTheShortestFormOfTheFloat) {
  // Widening 0.05f to double gives about 0.0500000007, which is not 0.05. The function yields the
  // double of the shortest decimal that reads back as the same float, so one third ends as
  // 0.33333334.
  EXPECT_EQ(tessaro::level_as_json_number(0.05f), 0.05);
  EXPECT_EQ(tessaro::level_as_json_number(0.0f), 0.0);
  EXPECT_EQ(tessaro::level_as_json_number(0.008f), 0.008);
  EXPECT_EQ(tessaro::level_as_json_number(1.0f / 3.0f), 0.33333334);
}

TEST(VoiceDeviceChoice, BlankOrAbsentFallsBackToTheSetting) {
  using tessaro::choose_device_name;
  const std::optional<std::string> setting = "Mic";
  // A name that is absent or only blanks gives way to the setting, and to none when there is no
  // setting. Other names pass untrimmed, so " a " keeps its blanks and can match a device that has
  // them.
  EXPECT_EQ(choose_device_name(std::nullopt, setting), setting);
  EXPECT_EQ(choose_device_name(" \n", setting), setting);
  EXPECT_EQ(choose_device_name(" \n", std::nullopt), std::nullopt);
  EXPECT_EQ(choose_device_name(" a ", setting), " a ");
}

}  // namespace
