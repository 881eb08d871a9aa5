// Test signals for the audio converter tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace signal_testing {

/// `count` samples of a sine of `hz` at `rate`.
inline std::vector<float> sine(double hz, double rate, std::size_t count, double amplitude) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return out;
}

/// Full-scale noise: the largest sums, so the largest rounding differences.
inline std::vector<float> noise(std::size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> out(count);
  for (auto& v : out) v = uniform(gen);
  return out;
}

}  // namespace signal_testing
