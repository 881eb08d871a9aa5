/*
 * Checks each kernel set that sinc_dot::supported() lists against plain sums in double over the
 * same noise. Each length goes first through dot_pair, which takes one window with two coefficient
 * rows, then through shared_rows, which moves the window along for a row and can also read it
 * backwards. The sums are compared within a tolerance, and the untouched slots between results
 * exactly.
 */
#include "audio/capture/sinc_dot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "support/test_signals.h"

namespace {

using namespace corvela_voice_core;
using namespace signal_testing;

TEST(SincDot, EveryFormTheProcessorRunsGivesTheSums) {
  const auto x = noise(4'000, 7), a = noise(272, 8), b = noise(272, 9);
  // Σ window[i]·h[i] in double, with the window read forwards or backwards.
  const auto want = [](const float* window, const float* h, std::size_t n, bool mirrored) {
    double sum = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double term = static_cast<double>(mirrored ? window[n - 1 - i] : window[i]) * h[i];
      sum += term;
      scale += std::abs(term);
    }
    // The tolerance follows the absolute terms, not the result: terms of +5 and -5 sum to 0 but
    // still allow 1e-6 · 10 = 1e-5, so cancellation does not make the check too tight for float.
    return std::pair{sum, 1e-6 * scale};
  };
  for (const auto& kernels : sinc_dot::supported()) {
    for (std::size_t n : {8u, 24u, 32u, 40u, 256u, 264u}) {
      float got_a = 0.0f, got_b = 0.0f;
      kernels.dot_pair(x.data(), a.data(), b.data(), n, &got_a, &got_b);
      const auto [want_a, tolerance_a] = want(x.data(), a.data(), n, false);
      const auto [want_b, tolerance_b] = want(x.data(), b.data(), n, false);
      EXPECT_NEAR(got_a, want_a, tolerance_a) << kernels.name << " " << n;
      EXPECT_NEAR(got_b, want_b, tolerance_b) << kernels.name << " " << n;

      // Every mix of forward and mirrored frames up to more than one pass of each, windows 7
      // frames apart, results 3 apart (a mark between them must stay).
      for (std::size_t forward = 0; forward <= 9; ++forward) {
        for (std::size_t mirrored = 0; mirrored <= 7; ++mirrored) {
          // For two frames the 7 slots take results at 0 and 3, and the marks checked are at 1 and
          // 4.
          std::vector<float> out_forward(3 * forward + 1, -9.0f), out_mirrored(3 * mirrored + 1, -9.0f);
          const float* mirrored_x = x.data() + 100;
          const sinc_dot::RowWork work[2] = {
              {a.data(), {x.data(), forward, out_forward.data()}, {mirrored_x, mirrored, out_mirrored.data()}},
              {b.data(), {}, {}},  // nothing to do
          };
          kernels.shared_rows(work, 2, 7, 3, n);
          for (std::size_t j = 0; j < forward; ++j) {
            const auto [sum, tolerance] = want(x.data() + 7 * j, a.data(), n, false);
            EXPECT_NEAR(out_forward[3 * j], sum, tolerance) << kernels.name << " " << n << " forward " << j;
            EXPECT_EQ(out_forward[3 * j + 1], -9.0f);
          }
          for (std::size_t j = 0; j < mirrored; ++j) {
            // Mirrored windows also start 7 frames further on each time; the reading inside a
            // window is what runs backwards, so h[0] meets window[n - 1].
            const auto [sum, tolerance] = want(mirrored_x + 7 * j, a.data(), n, true);
            EXPECT_NEAR(out_mirrored[3 * j], sum, tolerance) << kernels.name << " " << n << " mirrored " << j;
            EXPECT_EQ(out_mirrored[3 * j + 1], -9.0f);
          }
        }
      }
    }
  }
}

}  // namespace
