// corvela-voice-bench MODEL SPEECH.wav WHISPER_CLI WORK_FOLDER
//
// On one 10 s clip (the speech repeated to fill it) and the same model and thread count:
// the time of our transcription against whisper.cpp's command-line example, and the
// throughput of our windowed-sinc converter against libsoxr at its very-high-quality setting.
#include <soxr.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "audio/capture/resample.h"
#include "engine/whisper_engine.h"

namespace {

using namespace corvela_voice_core;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Wave {
  std::uint32_t rate = 0;
  std::vector<float> samples;
};

// 16-bit mono PCM WAV, as espeak-ng writes it.
bool read_wave(const std::string& path, Wave& wave) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
  std::uint16_t channels = 0, bits = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
      std::memcpy(&channels, &bytes[at + 10], 2);
      std::memcpy(&wave.rate, &bytes[at + 12], 4);
      std::memcpy(&bits, &bytes[at + 22], 2);
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      if (channels != 1 || bits != 16) return false;
      const std::size_t count = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
      wave.samples.resize(count);
      for (std::size_t i = 0; i < count; ++i) {
        std::int16_t s;
        std::memcpy(&s, &bytes[at + 8 + 2 * i], 2);
        wave.samples[i] = static_cast<float>(s) / 32768.0f;
      }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

bool write_wave(const std::string& path, const std::vector<float>& samples, std::uint32_t rate) {
  std::ofstream out(path, std::ios::binary);
  const auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4), put32(36 + static_cast<std::uint32_t>(samples.size()) * 2), out.write("WAVEfmt ", 8);
  put32(16), put16(1), put16(1), put32(rate), put32(rate * 2), put16(2), put16(16);
  out.write("data", 4), put32(static_cast<std::uint32_t>(samples.size()) * 2);
  for (float s : samples) put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
  return static_cast<bool>(out);
}

// The speech repeated, with a short pause between, to exactly `seconds`.
std::vector<float> fill(const Wave& speech, double seconds) {
  const auto count = static_cast<std::size_t>(seconds * speech.rate);
  std::vector<float> out;
  out.reserve(count);
  while (out.size() < count) {
    out.insert(out.end(), speech.samples.begin(), speech.samples.end());
    out.insert(out.end(), speech.rate / 4, 0.0f);
  }
  out.resize(count);
  return out;
}

template <class Work>
double best_of(int runs, Work work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, seconds_since(start));
  }
  return best;
}

void resampler_row(const std::vector<float>& input, std::uint32_t rate) {
  std::vector<float> soxr_out(input.size() * 16'000 / rate + 4'096);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  std::size_t soxr_done = 0;
  const double soxr_time = best_of(5, [&] {
    soxr_error_t failed = soxr_oneshot(rate, 16'000, 1, input.data(), input.size(), nullptr, soxr_out.data(),
                                       soxr_out.size(), &soxr_done, &io, &quality, nullptr);
    if (failed) std::fprintf(stderr, "soxr: %s\n", failed);
  });
  std::size_t ours_done = 0;
  const double ours_time = best_of(5, [&] {
    auto clip = resample_to_16k(input, rate);
    ours_done = clip ? clip->samples.size() : 0;
  });
  const double seconds = static_cast<double>(input.size()) / rate;
  std::printf("resampler %5u -> 16000 Hz: ours %8.1f x real time (%zu out), soxr VHQ %8.1f x real time (%zu out), "
              "throughput ratio ours/soxr %.2f\n",
              rate, seconds / ours_time, ours_done, seconds / soxr_time, soxr_done, soxr_time / ours_time);
}

struct CliRun {
  double wall = 0, load_ms = 0, total_ms = 0;
  std::string text;
};

CliRun run_cli(const std::string& cli, const std::string& model, const std::string& wav, int threads,
               const std::string& folder) {
  const std::string log = folder + "/whisper-cli.log";
  const std::string command = "'" + cli + "' -m '" + model + "' -f '" + wav + "' -t " + std::to_string(threads) +
                              " -bs 1 -bo 1 -ng -nfa -l es > '" + log + "' 2>&1";
  CliRun run;
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  run.wall = seconds_since(start);
  if (status != 0) std::fprintf(stderr, "whisper-cli failed (%d); see %s\n", status, log.c_str());
  std::ifstream in(log);
  std::string line;
  const std::regex load(R"(load time =\s*([0-9.]+) ms)"), total(R"(total time =\s*([0-9.]+) ms)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, load)) run.load_ms = std::stod(m[1]);
    else if (std::regex_search(line, m, total)) run.total_ms = std::stod(m[1]);
    else if (line.starts_with("[") && line.find("-->") != std::string::npos) run.text += line.substr(line.find(']') + 1);
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s MODEL SPEECH.wav WHISPER_CLI WORK_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string model_path = argv[1], speech_path = argv[2], cli = argv[3], folder = argv[4];
  Wave speech;
  if (!read_wave(speech_path, speech)) {
    std::fprintf(stderr, "error: %s is not 16-bit mono WAV\n", speech_path.c_str());
    return 1;
  }
  const std::vector<float> clip_at_source = fill(speech, 10.0);

  std::printf("== converter, one 10 s clip\n");
  resampler_row(clip_at_source, speech.rate);
  {
    auto at_48k = std::vector<float>(480'000);
    std::size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_oneshot(speech.rate, 48'000, 1, clip_at_source.data(), clip_at_source.size(), nullptr, at_48k.data(),
                 at_48k.size(), &done, &io, &quality, nullptr);
    at_48k.resize(done);
    resampler_row(at_48k, 48'000);
  }

  auto clip = resample_to_16k(clip_at_source, speech.rate);
  if (!clip) {
    std::fprintf(stderr, "error: %s\n", clip.error().message.c_str());
    return 1;
  }
  clip->samples.resize(160'000);  // exactly 10 s, the converter's tail cut off for both engines
  const std::string wav = folder + "/clip-16k.wav";
  if (!write_wave(wav, clip->samples, 16'000)) return 1;
  // Both engines read the same 16-bit samples.
  Wave reread;
  read_wave(wav, reread);
  const AudioClip same{reread.samples, 16'000};

  const int threads = transcription_threads();
  std::printf("== transcription, one 10 s clip, %d threads\n", threads);
  const auto load_start = Clock::now();
  auto model = load_model(model_path, "bench");
  const double load_ms = seconds_since(load_start) * 1000.0;
  if (!model) {
    std::fprintf(stderr, "error: %s\n", model.error().message.c_str());
    return 1;
  }
  double ours_ms = 1e30;
  std::string ours_text;
  for (int i = 0; i < 3; ++i) {
    auto transcript = transcribe(*model, same, std::string("es"));
    if (!transcript) {
      std::fprintf(stderr, "error: %s\n", transcript.error().message.c_str());
      return 1;
    }
    ours_ms = std::min(ours_ms, static_cast<double>(transcript->elapsed_ms));
    ours_text = transcript->text;
  }
  CliRun best;
  for (int i = 0; i < 3; ++i) {
    CliRun run = run_cli(cli, model_path, wav, threads, folder);
    if (i == 0 || run.total_ms - run.load_ms < best.total_ms - best.load_ms) best = run;
  }
  const double cli_ms = best.total_ms - best.load_ms;
  std::printf("ours:        load %7.1f ms, transcription %7.1f ms  [%s]\n", load_ms, ours_ms, ours_text.c_str());
  std::printf("whisper-cli: load %7.1f ms, transcription %7.1f ms (process %.1f ms)  [%s]\n", best.load_ms, cli_ms,
              best.wall * 1000.0, best.text.c_str());
  std::printf("transcription time ratio ours/whisper-cli: %.2f\n", ours_ms / cli_ms);
  return 0;
}
