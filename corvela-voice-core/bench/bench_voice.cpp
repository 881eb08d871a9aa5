// corvela-voice-bench MODEL SPEECH.wav WHISPER_CLI WORK_FOLDER [--cpus=LIST] [--pairs=N]
//
// On one 10 s clip (the speech repeated to fill it), ours against a reference, measured in pairs
// that alternate which of the two runs first, so that a change in the machine's load falls on
// both; each line gives the medians and the median of the per-pair ratios.
// - Conversion to 16 kHz from 48, 44.1 and 22.05 kHz: our windowed-sinc converter against libsoxr
//   at its high-quality setting (20-bit), the setting whose stopband depth our filter (a 256-point
//   sinc, Blackman-Harris squared window, cut-off at 0.95 of the output's Nyquist frequency)
//   matches, both on one thread on the first CPU of the set. Beside each row, how far each filter
//   pushes down a tone above 8 kHz, which can only come out as an alias (and the very-high-quality
//   setting's, for scale), and how much of a 7 kHz tone it keeps: our transition band spans 8 kHz,
//   so a tone just above it is let through far more than by libsoxr, whose stopband starts there.
// - Transcription: ours against whisper.cpp's own command-line example built from the same tree,
//   on the same model, 16-bit clip, decoding settings, CPU set and thread count; the two
//   transcripts must be equal, as the same library does the work.
// --cpus takes a list such as 0-3,6 (default: the CPUs this process may use, at most 8).
#include <sched.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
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
  for (float s : samples)
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// "0-3,6" → {0, 1, 2, 3, 6}; empty on a malformed list.
std::vector<int> parse_cpu_list(const std::string& text) {
  std::vector<int> cpus;
  const std::regex item(R"((\d+)(?:-(\d+))?)");
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string part = text.substr(at, comma - at);
    std::smatch m;
    if (!std::regex_match(part, m, item)) return {};
    const int first = std::stoi(m[1]), last = m[2].matched ? std::stoi(m[2]) : first;
    if (last < first || last >= CPU_SETSIZE) return {};
    for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    at = comma + 1;
  }
  return cpus;
}

std::vector<int> allowed_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// Binds this thread, the threads it starts and the processes it runs to `cpus`.
bool pin(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof(set), &set) == 0;
}

std::string cpu_text(const std::vector<int>& cpus) {
  std::string text;
  for (int cpu : cpus) {
    if (!text.empty()) text += ',';
    text += std::to_string(cpu);
  }
  return text;
}

// `pairs` pairs of (ours, reference) seconds, the reference first in every other pair.
template <class Ours, class Reference>
std::vector<std::pair<double, double>> interleave(int pairs, Ours ours, Reference reference) {
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < pairs; ++i) {
    double a = 0, b = 0;
    if (i % 2 == 0) {
      a = ours();
      b = reference();
    } else {
      b = reference();
      a = ours();
    }
    out.emplace_back(a, b);
  }
  return out;
}

struct Summary {
  double ours, reference, ratio, lowest, highest;  // ratio: median of ours ÷ reference per pair
};

Summary summarise(const std::vector<std::pair<double, double>>& pairs) {
  std::vector<double> ours, reference, ratios;
  for (const auto& [a, b] : pairs) {
    ours.push_back(a);
    reference.push_back(b);
    ratios.push_back(a / b);
  }
  return {median(ours), median(reference), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
          *std::max_element(ratios.begin(), ratios.end())};
}

std::vector<float> soxr_convert(const std::vector<float>& input, std::uint32_t from, std::uint32_t to,
                                unsigned long recipe = SOXR_VHQ) {
  std::vector<float> out(static_cast<std::size_t>(static_cast<double>(input.size()) * to / from) + 4'096);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  std::size_t done = 0;
  if (soxr_error_t failed = soxr_oneshot(from, to, 1, input.data(), input.size(), nullptr, out.data(), out.size(),
                                         &done, &io, &quality, &runtime))
    std::fprintf(stderr, "soxr: %s\n", failed);
  out.resize(done);
  return out;
}

// One conversion timed `repeat` times, the mean per conversion in seconds.
template <class Work>
double time_each(int repeat, Work work) {
  const auto start = Clock::now();
  for (int i = 0; i < repeat; ++i) work();
  return seconds_since(start) / repeat;
}

constexpr int kConversionsPerTiming = 5;

// The level, in dB relative to the input, of a 1 s sine of `frequency` at `rate` once converted
// to 16 kHz by `convert`, over the middle half of the output (clear of the start-up and the tail).
// Above 8 kHz the tone can only come out as an alias, so minus this is the filter's rejection.
template <class Convert>
double tone_level_db(Convert convert, std::uint32_t rate, double frequency) {
  std::vector<float> tone(rate);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] =
        static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979323846 * frequency * static_cast<double>(i) / rate));
  const std::vector<float> out = convert(tone, rate);
  double sum = 0;
  const std::size_t from = out.size() / 4, to = 3 * out.size() / 4;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(out[i]) * out[i];
  const double rms = std::sqrt(sum / static_cast<double>(to - from)), input_rms = 0.5 / std::sqrt(2.0);
  return 20.0 * std::log10(std::max(rms, 1e-12) / input_rms);
}

std::vector<float> ours_convert(const std::vector<float>& input, std::uint32_t rate) {
  auto clip = resample_to_16k(input, rate);
  return clip ? clip->samples : std::vector<float>{};
}

void filter_row(std::uint32_t rate) {
  const auto hq = [](const std::vector<float>& in, std::uint32_t r) { return soxr_convert(in, r, 16'000, SOXR_HQ); };
  const auto vhq = [](const std::vector<float>& in, std::uint32_t r) { return soxr_convert(in, r, 16'000, SOXR_VHQ); };
  std::printf("          alias rejection at");
  for (const double f : {8'100.0, 8'500.0, 9'000.0, 10'000.0}) {
    if (f >= rate / 2.0) continue;
    std::printf(" %.1f kHz: ours %.0f dB, soxr HQ %.0f dB (VHQ %.0f);", f / 1000, -tone_level_db(ours_convert, rate, f),
                -tone_level_db(hq, rate, f), -tone_level_db(vhq, rate, f));
  }
  std::printf(" kept of 7 kHz: ours %.2f dB, soxr HQ %.2f dB\n", tone_level_db(ours_convert, rate, 7'000.0),
              tone_level_db(hq, rate, 7'000.0));
}

void converter_row(const std::vector<float>& input, std::uint32_t rate, int pairs) {
  std::size_t ours_out = 0, soxr_out = 0;
  const auto ours = [&] {
    return time_each(kConversionsPerTiming, [&] {
      auto clip = resample_to_16k(input, rate);
      ours_out = clip ? clip->samples.size() : 0;
    });
  };
  const auto reference = [&] {
    return time_each(kConversionsPerTiming, [&] { soxr_out = soxr_convert(input, rate, 16'000, SOXR_HQ).size(); });
  };
  ours(), reference();  // warm-up
  const Summary s = summarise(interleave(pairs, ours, reference));
  const double seconds = static_cast<double>(input.size()) / rate;
  // Throughput ratio ours/soxr = soxr's time ÷ ours: above 1 means ours is faster.
  std::printf(
      "  %5u -> 16000 Hz: ours %7.3f ms (%6.0f x real time, %zu out)   soxr HQ %7.3f ms (%6.0f x real time, "
      "%zu out)   throughput ours/soxr: median %.2f (pairs %.2f to %.2f)\n",
      rate, s.ours * 1e3, seconds / s.ours, ours_out, s.reference * 1e3, seconds / s.reference, soxr_out, 1.0 / s.ratio,
      1.0 / s.highest, 1.0 / s.lowest);
  filter_row(rate);
}

struct CliRun {
  bool ok = false;
  double load_ms = 0, total_ms = 0;
  std::string text;
};

// whisper-cli with the decoding settings of our transcribe: greedy, one candidate, no GPU, no
// flash attention. Its "total time" runs from the model load to the end; less the load, it is
// the state, the reading of the file and the transcription.
CliRun run_cli(const std::string& cli, const std::string& model, const std::string& wav, int threads,
               const std::string& folder) {
  const std::string log = folder + "/whisper-cli.log", out = folder + "/whisper-cli";
  const std::string command = "'" + cli + "' -m '" + model + "' -f '" + wav + "' -t " + std::to_string(threads) +
                              " -bs 1 -bo 1 -ng -nfa -l es -otxt -of '" + out + "' > '" + log + "' 2>&1";
  CliRun run;
  const int status = std::system(command.c_str());
  if (status != 0) {
    std::fprintf(stderr, "whisper-cli failed (%d); see %s\n", status, log.c_str());
    return run;
  }
  std::ifstream in(log);
  std::string line;
  const std::regex load(R"(load time =\s*([0-9.]+) ms)"), total(R"(total time =\s*([0-9.]+) ms)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, load)) run.load_ms = std::stod(m[1]);
    else if (std::regex_search(line, m, total)) run.total_ms = std::stod(m[1]);
  }
  // One segment a line: joined the way our transcribe joins segments.
  std::ifstream text(out + ".txt", std::ios::binary);
  std::vector<std::string> segments;
  while (std::getline(text, line)) segments.push_back(line);
  run.text = join_segment_texts(segments);
  run.ok = run.total_ms > 0;
  return run;
}

int usage(const char* self) {
  std::fprintf(stderr, "usage: %s MODEL SPEECH.wav WHISPER_CLI WORK_FOLDER [--cpus=LIST] [--pairs=N]\n", self);
  return 2;
}

int run(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a file
  if (argc < 5) return usage(argv[0]);
  const std::string model_path = argv[1], speech_path = argv[2], cli = argv[3], folder = argv[4];
  std::vector<int> cpus = allowed_cpus();
  if (cpus.size() > 8) cpus.resize(8);
  int pairs = 7;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--cpus=")) cpus = parse_cpu_list(arg.substr(7));
    else if (arg.starts_with("--pairs=")) pairs = std::atoi(arg.c_str() + 8);
    else return usage(argv[0]);
  }
  if (cpus.empty() || !pin(cpus)) {
    std::fprintf(stderr, "error: cannot run on CPUs %s\n", cpu_text(cpus).c_str());
    return 1;
  }
  if (pairs < 5) {
    std::fprintf(stderr, "error: at least 5 pairs\n");
    return 2;
  }
  Wave speech;
  if (!read_wave(speech_path, speech)) {
    std::fprintf(stderr, "error: %s is not 16-bit mono WAV\n", speech_path.c_str());
    return 1;
  }
  const std::vector<float> clip_at_source = fill(speech, 10.0);

  // A conversion takes milliseconds, so it gets three times the pairs for a steadier median.
  const int converter_pairs = 3 * pairs;
  std::printf(
      "== conversion of one 10 s clip to 16 kHz, one thread on CPU %d, %d pairs of %d conversions each, against "
      "soxr HQ (SOXR_HQ, 20-bit: the stopband depth of ours; its stopband starts at 8 kHz, ours's transition "
      "band spans it)\n",
      cpus.front(), converter_pairs, kConversionsPerTiming);
  pin({cpus.front()});
  for (const std::uint32_t rate : {48'000u, 44'100u, 22'050u}) {
    const auto input = rate == speech.rate ? clip_at_source : soxr_convert(clip_at_source, speech.rate, rate);
    converter_row(input, rate, converter_pairs);
  }
  pin(cpus);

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
  std::printf("== transcription of one 10 s clip, CPUs %s, %d threads, %d pairs\n", cpu_text(cpus).c_str(), threads,
              pairs);
  const auto load_start = Clock::now();
  auto model = load_model(model_path, "bench");
  const double load_ms = seconds_since(load_start) * 1000.0;
  if (!model) {
    std::fprintf(stderr, "error: %s\n", model.error().message.c_str());
    return 1;
  }
  std::vector<std::string> ours_texts, cli_texts;
  double cli_load_ms = 0;
  bool failed = false;
  const auto ours = [&] {
    const auto start = Clock::now();
    auto transcript = transcribe(*model, same, std::string("es"));
    const double seconds = seconds_since(start);
    if (!transcript) {
      std::fprintf(stderr, "error: %s\n", transcript.error().message.c_str());
      failed = true;
      return seconds;
    }
    ours_texts.push_back(transcript->text);
    return seconds;
  };
  const auto reference = [&] {
    const CliRun run = run_cli(cli, model_path, wav, threads, folder);
    failed = failed || !run.ok;
    cli_texts.push_back(run.text);
    cli_load_ms = run.load_ms;
    return (run.total_ms - run.load_ms) / 1000.0;
  };
  ours(), reference();  // warm-up: file cache, first allocations
  const auto measured = interleave(pairs, ours, reference);
  for (std::size_t i = 0; i < measured.size(); ++i)
    std::printf("  pair %zu (%s first): ours %7.1f ms, whisper-cli %7.1f ms, ratio %.2f\n", i + 1,
                i % 2 == 0 ? "ours" : "whisper-cli", measured[i].first * 1e3, measured[i].second * 1e3,
                measured[i].first / measured[i].second);
  const Summary s = summarise(measured);
  if (failed) return 1;

  const bool steady =
      std::all_of(ours_texts.begin(), ours_texts.end(), [&](const auto& t) { return t == ours_texts[0]; }) &&
      std::all_of(cli_texts.begin(), cli_texts.end(), [&](const auto& t) { return t == cli_texts[0]; });
  const bool equal = steady && ours_texts[0] == cli_texts[0];
  std::printf("  ours:        load %7.1f ms, transcription %7.1f ms  [%s]\n", load_ms, s.ours * 1e3,
              ours_texts[0].c_str());
  std::printf("  whisper-cli: load %7.1f ms, transcription %7.1f ms  [%s]\n", cli_load_ms, s.reference * 1e3,
              cli_texts[0].c_str());
  std::printf("  transcription time ours/whisper-cli: median %.2f (pairs %.2f to %.2f)\n", s.ratio, s.lowest,
              s.highest);
  std::printf("  transcripts equal: %s\n", equal ? "yes" : steady ? "NO" : "NO (a run gave another text)");
  return equal ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A failed allocation or a thread that cannot start ends the run with its reason.
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
  }
}
