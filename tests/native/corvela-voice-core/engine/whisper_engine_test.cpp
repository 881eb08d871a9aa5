#include "engine/whisper_engine.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <sched.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model_file_check.h"
#include "support/fs_test_support.h"
#include "support/voice_test_support.h"
#include "whisper_test_model.h"

namespace {

using namespace corvela_voice_core;
using shell::testing::TempFolder;
using voice_fixtures::WhisperHyperparameters;
namespace records = voice_fixtures::model_records;

// What the generated model's decoder is built to say: two segments, each starting with a
// blank, the first holding a byte that is not UTF-8 by itself.
constexpr const char* kScriptedText = "gimilo\xEF\xBF\xBD mimilo migipe zekanu";

// Gliding tones with pauses, at 16 kHz.
AudioClip utterance(double seconds, double base_hz) {
  AudioClip clip{{}, 16'000};
  clip.samples.resize(static_cast<std::size_t>(seconds * 16'000));
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    const double t = static_cast<double>(i) / 16'000.0;
    const double envelope = std::fmod(t, 0.6) < 0.45 ? 0.4 : 0.0;
    clip.samples[i] = static_cast<float>(envelope * std::sin(2.0 * std::numbers::pi * (base_hz + 80.0 * t) * t));
  }
  return clip;
}

class WhisperEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto loaded = load_model(voice_fixtures::tiny_test_model_path(), "tiny-test");
    ASSERT_TRUE(loaded) << loaded.error().message;
    model_ = new LoadedModel(std::move(*loaded));
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  static LoadedModel* model_;
  voice_testing::OneProcessor one_processor_;
};
LoadedModel* WhisperEngine::model_ = nullptr;

TEST_F(WhisperEngine, GeneratedModelGivesItsTextTheSameWayEveryTime) {
  ASSERT_TRUE(model_);
  auto first = transcribe(*model_, utterance(3.0, 220.0), std::string("es"));
  ASSERT_TRUE(first) << first.error().message;
  // Segments joined with nothing between them, the outer blanks trimmed, the inner kept, the
  // stray byte replaced.
  EXPECT_EQ(first->text, kScriptedText);
  EXPECT_EQ(first->engine, "whisper-local/tiny-test");
  EXPECT_FLOAT_EQ(first->audio_seconds, 3.0f);

  // Another clip, no language (detection runs first), and a copy of the model that shares its
  // context: the same text.
  const LoadedModel copy = *model_;
  auto second = transcribe(copy, utterance(1.5, 330.0), std::nullopt);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->text, first->text);
  EXPECT_FLOAT_EQ(second->audio_seconds, 1.5f);
}

TEST_F(WhisperEngine, RefusesClipsItCannotTake) {
  ASSERT_TRUE(model_);
  AudioClip at_48k = utterance(1.0, 220.0);
  at_48k.sample_rate = 48'000;
  auto wrong_rate = transcribe(*model_, at_48k, std::nullopt);
  ASSERT_FALSE(wrong_rate);
  EXPECT_EQ(wrong_rate.error().kind, VoiceCoreErrorKind::Transcription);
  EXPECT_EQ(wrong_rate.error().message, "whisper requiere 16 kHz, llegó 48000 Hz");

  auto empty = transcribe(*model_, AudioClip{{}, 16'000}, std::nullopt);
  ASSERT_FALSE(empty);
  EXPECT_TRUE(empty.error().message.starts_with("falló la transcripción: ")) << empty.error().message;

  // A failed transcription leaves the model usable.
  auto after = transcribe(*model_, utterance(1.0, 220.0), std::string("en"));
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_EQ(after->text, kScriptedText);
}

TEST(WhisperEngineLoad, PathsThatCannotBeAModel) {
  TempFolder folder;
  struct Case {
    std::string path;
    const char* message_start;
  };
  const Case cases[] = {
      {folder / "ggml-\xFF.bin", "ruta de modelo inválida"},  // not UTF-8: the library is not called
      {folder / "falta.bin", "no se pudo cargar el modelo: no se pudo abrir"},
      {folder.path(), "no se pudo cargar el modelo: no es un archivo común"},
  };
  for (const auto& c : cases) {
    auto loaded = load_model(c.path, "x");
    ASSERT_FALSE(loaded) << c.path;
    EXPECT_EQ(loaded.error().kind, VoiceCoreErrorKind::Model);
    EXPECT_TRUE(loaded.error().message.starts_with(c.message_start)) << loaded.error().message;
  }
}

// Small files built record by record: a header, filters, a vocabulary, then tensors.
std::string model_prefix(const WhisperHyperparameters& hyper = {}) {
  std::ostringstream out;
  records::magic_and_hyperparameters(out, hyper);
  records::mel_filters(out, hyper.n_mels);
  records::vocabulary(out, 300);
  return out.str();
}

std::string tensor_record(std::string_view name, std::vector<std::int32_t> dims) {
  std::size_t count = 1;
  for (auto d : dims) count *= static_cast<std::size_t>(d);
  const std::vector<float> data(count, 0.5f);
  std::ostringstream out;
  records::tensor(out, name, dims, 0 /* F32 */, {reinterpret_cast<const char*>(data.data()), count * sizeof(float)});
  return out.str();
}

void write(const std::string& path, const std::string& bytes) { shell::testing::put_file(path, bytes); }

TEST(WhisperEngineLoad, CraftedModelsAreRefusedBeforeTheLibraryReadsThem) {
  TempFolder folder;
  const std::string prefix = model_prefix();
  const std::string one_tensor = prefix + tensor_record("encoder.ln_post.bias", {384});
  struct Case {
    const char* what;
    std::string bytes;
    const char* detail;
  };
  const Case cases[] = {
      // A fifth dimension would be written past the library's four-entry array.
      {"five dimensions", prefix + tensor_record("encoder.conv1.bias", {1, 384, 1, 1, 1}),
       "un tensor declara 5 dimensiones"},
      {"sixty-four dimensions", prefix + tensor_record("encoder.conv1.bias", std::vector<std::int32_t>(64, 1)),
       "un tensor declara 64 dimensiones"},
      {"zero dimensions", prefix + tensor_record("encoder.conv1.bias", {}), "un tensor declara 0 dimensiones"},
      {"inside the magic", prefix.substr(0, 2), "archivo truncado en la cabecera"},
      {"inside the hyperparameters", prefix.substr(0, 20), "archivo truncado en los hiperparámetros"},
      {"inside the mel filters", prefix.substr(0, 4 + 44 + 8 + 100), "archivo truncado en los filtros mel"},
      {"inside the vocabulary", prefix.substr(0, prefix.size() - 3), "archivo truncado en el vocabulario"},
      // The library itself would load this as an "empty model" with no weights at all.
      {"right after the vocabulary", prefix, "archivo truncado: no trae pesos"},
      {"inside a tensor header", one_tensor + tensor_record("encoder.ln_post.weight", {384}).substr(0, 10),
       "archivo truncado en un tensor"},
      {"inside the last tensor's data", one_tensor.substr(0, one_tensor.size() - 1),
       "archivo truncado en los datos de un tensor"},
      {"a repeated tensor", one_tensor + tensor_record("encoder.ln_post.bias", {384}), "aparece dos veces"},
      {"not ggml at all", std::string("GGUF") + std::string(64, '\0'), "no es un modelo ggml"},
  };
  for (const auto& c : cases) {
    const std::string path = folder / "model.bin";
    write(path, c.bytes);
    auto loaded = load_model(path, "x");
    ASSERT_FALSE(loaded) << c.what;
    EXPECT_EQ(loaded.error().kind, VoiceCoreErrorKind::Model) << c.what;
    EXPECT_TRUE(loaded.error().message.starts_with("no se pudo cargar el modelo: ")) << c.what;
    EXPECT_NE(loaded.error().message.find(c.detail), std::string::npos) << c.what << ": " << loaded.error().message;
  }
}

#if defined(__SANITIZE_ADDRESS__)
// Allocations made while one lives are never reported as leaks.
using LeakCheckPause = __lsan::ScopedDisabler;
#else
struct LeakCheckPause {};
#endif

TEST(WhisperEngineLoad, AWholeFileTheLibraryRefusesGivesTheLibrarysText) {
  TempFolder folder;
  // Well formed, but a tensor the tiny layout does not have.
  const std::string path = folder / "model.bin";
  write(path, model_prefix() + tensor_record("encoder.nada", {384}));
  auto loaded = [&] {
    // whisper.cpp frees nothing of a model it refuses while loading it (its context and tensor
    // buffers stay allocated); that one call is kept out of the leak check, nothing else.
    [[maybe_unused]] LeakCheckPause pause;
    return load_model(path, "x");
  }();
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().message.find("unknown tensor 'encoder.nada'"), std::string::npos) << loaded.error().message;
}

TEST(WhisperEngineLoad, TheRealLayoutCutShortByOneByteIsRefused) {
  // The library would read the last tensor short without noticing.
  TempFolder folder;
  const std::string cut = folder / "cut.bin";
  std::filesystem::copy_file(voice_fixtures::tiny_test_model_path(), cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 1);
  auto loaded = load_model(cut, "x");
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().message.find("archivo truncado en los datos de un tensor"), std::string::npos)
      << loaded.error().message;
}

TEST(SegmentText, JoinsTrimsAndReplacesBrokenBytes) {
  struct Case {
    std::vector<std::string> segments;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{" Hola", " mundo."}, "Hola mundo."},  // nothing between segments; the inner blank stays
      {{"\n  dictado \t\r\n"}, "dictado"},
      {{"\xC2\xA0\xE3\x80\x80texto\xE2\x80\xA8"}, "texto"},  // Unicode white space, not only ASCII
      {{"ca\xFF"
        "fe"},
       "ca\xEF\xBF\xBD"
       "fe"},
      {{"\xE2\x82"}, "\xEF\xBF\xBD"},                // a cut sequence is one replacement
      {{"\xED\xA0\x80"}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate: each byte
      {{"ni\xC3", "\xB1o"}, "ni\xEF\xBF\xBD\xEF\xBF\xBDo"},  // segments are converted one by one
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(join_segment_texts(c.segments), c.text);
}

TEST(TranscriptionThreads, FollowTheProcessorsThisThreadMayUseUpToEight) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
  const int available = CPU_COUNT(&saved);
  EXPECT_EQ(transcription_threads(), std::min(available, 8));
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &saved)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(transcription_threads(), 1);
  sched_setaffinity(0, sizeof(saved), &saved);
}

}  // namespace
