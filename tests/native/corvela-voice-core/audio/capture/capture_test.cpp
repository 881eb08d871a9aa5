/*
 * Follows microphone capture from the input callback to the finished clip, with `FakeLayer`
 * standing in for the sound device. The callback tests feed blocks straight into a hand-made
 * state. The others call `start_capture`, which opens a device and lets the layer deliver its
 * prepared blocks, and then `stop_capture`, which uses up the recorder and returns a clip at 16
 * kHz. Test and host share the layer, so a test can arrange failures beforehand and count open
 * streams afterwards.
 */
#include "audio/capture/capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/voice_test_support.h"

namespace {

using namespace corvela_voice_core;
using voice_testing::FakeAudioHost;
using voice_testing::FakeLayer;

// The returned state keeps its results behind `shared`, where the tests read back what the
// callback wrote.
CaptureCallback callback(std::size_t cap, bool level_only = false, std::uint16_t channels = 1) {
  return {std::make_shared<CaptureShared>(16'000), channels, cap, level_only};
}

TEST(CaptureCallbackData, AppendsUntilTheCapIsPassedOnce) {
  auto state = callback(100);
  const std::vector<float> block(30, 0.1f);
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 6; ++i) {
    on_input_data(state, block);
    sizes.push_back(state.shared->samples.size());
  }
  // The cap is compared before a block is added, and blocks are not split: at 90 samples, still
  // under 100, the next 30 go in whole and give 120. From then on nothing is added, so a recording
  // can exceed the cap by part of a block.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{30, 60, 90, 120, 120, 120}));
}

TEST(CaptureCallbackData, LevelOnlyMeasuresAndKeepsNothing) {
  auto state = callback(1000, true, 2);
  // Two stereo frames that average to 0.5 and -0.5. Their root mean square is 0.5, where a plain
  // mean would be 0.
  on_input_data(state, std::vector<float>{0.5f, 0.5f, -0.5f, -0.5f});
  EXPECT_FLOAT_EQ(state.shared->level, 0.5f);
  EXPECT_TRUE(state.shared->samples.empty());
  on_input_data(state, {});  // an empty block stores the level 0
  EXPECT_FLOAT_EQ(state.shared->level, 0.0f);
}

TEST(CaptureCallbackData, ABlockAfterTheStopIsNeitherMeasuredNorKept) {
  auto state = callback(1000);
  on_input_data(state, std::vector<float>(10, 0.25f));
  // Clearing `active` is what marks the stop: the level stays at 0.25 instead of moving to 0.9,
  // and the count stays at 10.
  state.shared->active = false;
  on_input_data(state, std::vector<float>(10, 0.9f));
  EXPECT_FLOAT_EQ(state.shared->level, 0.25f);
  EXPECT_EQ(state.shared->samples.size(), 10u);
}

std::shared_ptr<FakeLayer> layer_with(std::vector<InputDevice> devices) {
  auto layer = std::make_shared<FakeLayer>();
  layer->devices = std::move(devices);
  return layer;
}

TEST(StartCapture, PicksTheFirstDeviceWithExactlyThatNameElseTheDefault) {
  // The nameless device sits before "Webcam ", so finding the latter proves that the search passes
  // over an entry without a name.
  const std::vector<InputDevice> devices = {
      {"usb-1", "USB Mic"}, {"broken", std::nullopt}, {"usb-2", "USB Mic"}, {"cam", "Webcam "}};
  struct Case {
    std::optional<std::string> name;
    bool list_fails;
    const char* opened;
  };
  const Case cases[] = {
      {"USB Mic", false, "usb-1"},      // the first of two with the name
      {"Webcam ", false, "cam"},        // blanks are part of the name
      {"Webcam", false, "default"},     {"usb mic", false, "default"},    // letter case counts
      {std::nullopt, false, "default"}, {"USB Mic", true, "default"},     // an unreadable list is no error
  };
  for (const auto& c : cases) {
    // A fresh layer for each row, because `opened` gathers every device opened on it.
    auto layer = layer_with(devices);
    layer->list_fails = c.list_fails;
    FakeAudioHost host(layer);
    auto recorder = start_capture(host, c.name, false);
    ASSERT_TRUE(recorder) << recorder.error().message;
    // A name that is not found leads straight to the default, without another device being opened
    // on the way.
    ASSERT_EQ(layer->opened.size(), 1u);
    EXPECT_EQ(layer->opened[0], c.opened) << (c.name ? *c.name : "(none)");
  }
}

TEST(StartCapture, EachFailingStepHasItsMessage) {
  struct Case {
    const char* what;
    // Makes a single step fail on an otherwise working layer, so each message belongs to that
    // step.
    void (*arrange)(FakeLayer&);
    const char* message;
  };
  const Case cases[] = {
      {"no default", [](FakeLayer& l) { l.default_device.reset(); }, "no hay micrófono disponible"},
      {"config", [](FakeLayer& l) { l.config_error = "sin formato"; }, "configuración de micrófono: sin formato"},
      {"build", [](FakeLayer& l) { l.build_error = "ocupado"; }, "no se pudo abrir el micrófono: ocupado"},
      {"play", [](FakeLayer& l) { l.play_error = "denegado"; }, "no se pudo iniciar la captura: denegado"},
  };
  for (const auto& c : cases) {
    auto layer = std::make_shared<FakeLayer>();
    c.arrange(*layer);
    FakeAudioHost host(layer);
    auto recorder = start_capture(host, std::nullopt, false);
    ASSERT_FALSE(recorder) << c.what;
    EXPECT_EQ(recorder.error().kind, VoiceCoreErrorKind::Audio);
    EXPECT_EQ(recorder.error().message, c.message);
    EXPECT_EQ(layer->live_streams, 0) << c.what << ": a stream that did not start is dropped";
  }
}

TEST(StopCapture, AnswersTheRecordingAt16k) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    std::size_t samples;  // interleaved, delivered in blocks of 160
    std::size_t expected_min, expected_max;
  };
  const Case cases[] = {
      {16'000, 1, 0, 0, 0},          // stopped before any block: an empty clip
      {16'000, 1, 8'000, 8'000, 8'000},  // at 16 kHz the samples come back as they were
      {48'000, 2, 96'000, 16'000, 17'100},  // one second of stereo: about 16,000 plus the tail
  };
  for (const auto& c : cases) {
    auto layer = std::make_shared<FakeLayer>();
    layer->config = {c.rate, c.channels};
    layer->blocks = voice_testing::blocks_of(c.samples, 0.3f);
    FakeAudioHost host(layer);
    auto recorder = start_capture(host, std::nullopt, false);
    ASSERT_TRUE(recorder);
    // The level has to be read before the stop, which moves the recorder away. A constant signal
    // of 0.3 also has a root mean square of 0.3.
    EXPECT_NEAR(input_level(*recorder), c.samples ? 0.3f : 0.0f, 1e-6);
    auto clip = stop_capture(std::move(*recorder));
    ASSERT_TRUE(clip) << clip.error().message;
    EXPECT_EQ(clip->sample_rate, 16'000u);
    // For the stereo row, 96,000 interleaved samples are 48,000 frames, and a third of those is
    // 16,000. The upper bound leaves room for the padding and tail that the rate conversion adds.
    EXPECT_GE(clip->samples.size(), c.expected_min) << c.rate;
    EXPECT_LE(clip->samples.size(), c.expected_max) << c.rate;
    if (c.rate == 16'000 && c.samples) {
      // Only a clip that needed no conversion is compared by sample.
      EXPECT_FLOAT_EQ(clip->samples[4'000], 0.3f);
    }
    EXPECT_EQ(layer->live_streams, 0);
  }
}

TEST(StopCapture, AStreamErrorIsReportedAndTheCaptureGoesOn) {
  auto layer = std::make_shared<FakeLayer>();
  layer->blocks = voice_testing::blocks_of(1'600);
  FakeAudioHost host(layer);
  // Declared before the recorder, so it outlives the callback that refers to it.
  std::vector<DiagnosticEvent> events;
  auto recorder = start_capture(host, std::nullopt, false, [&](const DiagnosticEvent& e) { events.push_back(e); });
  ASSERT_TRUE(recorder);
  // Plays the part of the device reporting an error in the middle of a capture; all 1,600 samples
  // must still come back.
  layer->last_error_callback("el dispositivo se desconectó");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "corvela_voice_core::audio::capture");
  EXPECT_EQ(events[0].message, "error de stream de audio: el dispositivo se desconectó");
  auto clip = stop_capture(std::move(*recorder));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples.size(), 1'600u);
}

TEST(StopCapture, DroppingARecorderStopsItsStream) {
  auto layer = std::make_shared<FakeLayer>();
  FakeAudioHost host(layer);
  {
    // The recorder leaves scope without `stop_capture`, so its destruction alone has to close the
    // stream.
    auto recorder = start_capture(host, std::nullopt, false);
    ASSERT_TRUE(recorder);
    EXPECT_EQ(layer->live_streams, 1);
  }
  EXPECT_EQ(layer->live_streams, 0);
}

}  // namespace
