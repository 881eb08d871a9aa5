// The inner products of the windowed-sinc converter, in the widest vector instructions the
// processor offers. The program is built for plain x86-64; the AVX2 and AVX-512 forms are
// compiled for those instruction sets alone and picked at run time, only where the processor
// has them. Every form adds in float; the wide ones use fused multiply-adds, so their results
// differ from the plain form's only in rounding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace corvela_voice_core::sinc_dot {

/// Frames that share one kernel row: `count` windows, `x_step` frames apart from `x`, whose
/// results go `out_step` apart from `out`.
struct FrameRun {
  const float* x = nullptr;
  std::size_t count = 0;
  float* out = nullptr;
};

/// One row and the frames it serves: those of its own fraction, and those of the mirrored
/// fraction, whose row is this one backwards.
struct RowWork {
  const float* h = nullptr;
  FrameRun forward, mirrored;
};

/// One instruction set's inner products. `n`, the length of a row and of a window, is a positive
/// multiple of 8.
struct Kernels {
  const char* name;
  /// Σ x[i]·a[i] and Σ x[i]·b[i] in one pass over x.
  void (*dot_pair)(const float* x, const float* a, const float* b, std::size_t n, float* out_a, float* out_b);
  /// For each item, every frame of `forward` gets Σ x[i]·h[i] over its window x, and every
  /// frame of `mirrored` Σ x[n - 1 - i]·h[i], the row read backwards. The frames of an item are
  /// taken several at a time, so that each load of the row serves them all.
  void (*shared_rows)(const RowWork* work, std::size_t items, std::size_t x_step, std::size_t out_step, std::size_t n);
};

// Taps a vector loop left over (fewer than one step of it), added one by one to each result.
template <std::size_t F, std::size_t R>
inline void add_tails(const float* forward, const float* mirrored, std::size_t x_step, const float* h, std::size_t from,
                      std::size_t n, float* forward_out, float* mirrored_out, std::size_t out_step) {
  for (std::size_t f = 0; f < F; ++f) {
    float sum = 0.0f;
    for (std::size_t i = from; i < n; ++i) sum += forward[f * x_step + i] * h[i];
    forward_out[f * out_step] += sum;
  }
  for (std::size_t r = 0; r < R; ++r) {
    float sum = 0.0f;
    for (std::size_t i = from; i < n; ++i) sum += mirrored[r * x_step + n - 1 - i] * h[i];
    mirrored_out[r * out_step] += sum;
  }
}

#if defined(__x86_64__)

// SSE2 is part of every x86-64 processor.
inline float sum_lanes_sse2(__m128 s) {
  s = _mm_add_ps(s, _mm_movehl_ps(s, s));
  return _mm_cvtss_f32(_mm_add_ss(s, _mm_shuffle_ps(s, s, 1)));
}

inline void dot_pair_sse2(const float* x, const float* a, const float* b, std::size_t n, float* out_a, float* out_b) {
  __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), b0 = _mm_setzero_ps(), b1 = _mm_setzero_ps();
  for (std::size_t i = 0; i < n; i += 8) {
    const __m128 x0 = _mm_loadu_ps(x + i), x1 = _mm_loadu_ps(x + i + 4);
    a0 = _mm_add_ps(a0, _mm_mul_ps(x0, _mm_loadu_ps(a + i)));
    a1 = _mm_add_ps(a1, _mm_mul_ps(x1, _mm_loadu_ps(a + i + 4)));
    b0 = _mm_add_ps(b0, _mm_mul_ps(x0, _mm_loadu_ps(b + i)));
    b1 = _mm_add_ps(b1, _mm_mul_ps(x1, _mm_loadu_ps(b + i + 4)));
  }
  *out_a = sum_lanes_sse2(_mm_add_ps(a0, a1));
  *out_b = sum_lanes_sse2(_mm_add_ps(b0, b1));
}

// Four running sums of four; mirrored, each vector of the window is read backwards.
template <bool Mirrored>
inline float dot_sse2(const float* x, const float* h, std::size_t n) {
  const auto window = [&](std::size_t i) {
    if constexpr (Mirrored) {
      const __m128 v = _mm_loadu_ps(x + n - 4 - i);
      return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
    } else {
      return _mm_loadu_ps(x + i);
    }
  };
  __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    s0 = _mm_add_ps(s0, _mm_mul_ps(window(i), _mm_loadu_ps(h + i)));
    s1 = _mm_add_ps(s1, _mm_mul_ps(window(i + 4), _mm_loadu_ps(h + i + 4)));
    s2 = _mm_add_ps(s2, _mm_mul_ps(window(i + 8), _mm_loadu_ps(h + i + 8)));
    s3 = _mm_add_ps(s3, _mm_mul_ps(window(i + 12), _mm_loadu_ps(h + i + 12)));
  }
  if (i < n) {
    s0 = _mm_add_ps(s0, _mm_mul_ps(window(i), _mm_loadu_ps(h + i)));
    s1 = _mm_add_ps(s1, _mm_mul_ps(window(i + 4), _mm_loadu_ps(h + i + 4)));
  }
  return sum_lanes_sse2(_mm_add_ps(_mm_add_ps(s0, s1), _mm_add_ps(s2, s3)));
}

inline void shared_rows_sse2(const RowWork* work, std::size_t items, std::size_t x_step, std::size_t out_step,
                             std::size_t n) {
  for (std::size_t item = 0; item < items; ++item) {
    const auto& [h, forward, mirrored] = work[item];
    for (std::size_t j = 0; j < forward.count; ++j)
      forward.out[j * out_step] = dot_sse2<false>(forward.x + j * x_step, h, n);
    for (std::size_t j = 0; j < mirrored.count; ++j)
      mirrored.out[j * out_step] = dot_sse2<true>(mirrored.x + j * x_step, h, n);
  }
}

__attribute__((target("avx2,fma"))) inline float sum_lanes_avx(__m256 s) {
  return sum_lanes_sse2(_mm_add_ps(_mm256_castps256_ps128(s), _mm256_extractf128_ps(s, 1)));
}

__attribute__((target("avx2,fma"))) inline void dot_pair_avx2(const float* x, const float* a, const float* b,
                                                              std::size_t n, float* out_a, float* out_b) {
  __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), b0 = _mm256_setzero_ps(), b1 = _mm256_setzero_ps();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256 x0 = _mm256_loadu_ps(x + i), x1 = _mm256_loadu_ps(x + i + 8);
    a0 = _mm256_fmadd_ps(x0, _mm256_loadu_ps(a + i), a0);
    a1 = _mm256_fmadd_ps(x1, _mm256_loadu_ps(a + i + 8), a1);
    b0 = _mm256_fmadd_ps(x0, _mm256_loadu_ps(b + i), b0);
    b1 = _mm256_fmadd_ps(x1, _mm256_loadu_ps(b + i + 8), b1);
  }
  if (i < n) {
    const __m256 x0 = _mm256_loadu_ps(x + i);
    a0 = _mm256_fmadd_ps(x0, _mm256_loadu_ps(a + i), a0);
    b0 = _mm256_fmadd_ps(x0, _mm256_loadu_ps(b + i), b0);
  }
  *out_a = sum_lanes_avx(_mm256_add_ps(a0, a1));
  *out_b = sum_lanes_avx(_mm256_add_ps(b0, b1));
}

// A mirrored frame reads its window forwards against the row's vectors reversed, which costs one
// lane permutation per row vector and pass instead of one per window vector and frame. Its sums
// then hold the same products in the same order, only in the opposite lanes; the pairwise adds of
// sum_lanes_avx meet the same pairs either way, so the result is the same to the bit.
template <std::size_t F, std::size_t R>
__attribute__((target("avx2,fma"))) inline void pass_avx2(const float* forward, const float* mirrored,
                                                          std::size_t x_step, const float* h, std::size_t n,
                                                          float* forward_out, float* mirrored_out,
                                                          std::size_t out_step) {
  const __m256i reverse = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256 fs[F > 0 ? F : 1][2], ms[R > 0 ? R : 1][2];
#pragma GCC unroll 8
  for (std::size_t f = 0; f < F; ++f) fs[f][0] = fs[f][1] = _mm256_setzero_ps();
#pragma GCC unroll 8
  for (std::size_t r = 0; r < R; ++r) ms[r][0] = ms[r][1] = _mm256_setzero_ps();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256 h0 = _mm256_loadu_ps(h + i), h1 = _mm256_loadu_ps(h + i + 8);
#pragma GCC unroll 8
    for (std::size_t f = 0; f < F; ++f) {
      const float* x = forward + f * x_step + i;
      fs[f][0] = _mm256_fmadd_ps(_mm256_loadu_ps(x), h0, fs[f][0]);
      fs[f][1] = _mm256_fmadd_ps(_mm256_loadu_ps(x + 8), h1, fs[f][1]);
    }
    if constexpr (R > 0) {
      const __m256 b0 = _mm256_permutevar8x32_ps(h0, reverse), b1 = _mm256_permutevar8x32_ps(h1, reverse);
#pragma GCC unroll 8
      for (std::size_t r = 0; r < R; ++r) {
        const float* x = mirrored + r * x_step + n - 8 - i;
        ms[r][0] = _mm256_fmadd_ps(_mm256_loadu_ps(x), b0, ms[r][0]);
        ms[r][1] = _mm256_fmadd_ps(_mm256_loadu_ps(x - 8), b1, ms[r][1]);
      }
    }
  }
#pragma GCC unroll 8
  for (std::size_t f = 0; f < F; ++f) forward_out[f * out_step] = sum_lanes_avx(_mm256_add_ps(fs[f][0], fs[f][1]));
#pragma GCC unroll 8
  for (std::size_t r = 0; r < R; ++r) mirrored_out[r * out_step] = sum_lanes_avx(_mm256_add_ps(ms[r][0], ms[r][1]));
  if (i < n) add_tails<F, R>(forward, mirrored, x_step, h, i, n, forward_out, mirrored_out, out_step);
}

// The pass of F = key ÷ (Max + 1) forward and R = key mod (Max + 1) mirrored frames; only the
// shapes of at most Max frames are built.
template <std::size_t Max, std::size_t... Key>
__attribute__((target("avx2,fma"))) inline void pass_avx2_by_key(std::size_t key, std::index_sequence<Key...>,
                                                                 const float* forward, const float* mirrored,
                                                                 std::size_t x_step, const float* h, std::size_t n,
                                                                 float* forward_out, float* mirrored_out,
                                                                 std::size_t out_step) {
  const auto call = [&]<std::size_t F, std::size_t R>() {
    if constexpr (F + R <= Max) pass_avx2<F, R>(forward, mirrored, x_step, h, n, forward_out, mirrored_out, out_step);
  };
  (void)((key == Key && (call.template operator()<Key / (Max + 1), Key % (Max + 1)>(), true)) || ...);
}

__attribute__((target("avx2,fma"))) inline void shared_rows_avx2(const RowWork* work, std::size_t items,
                                                                 std::size_t x_step, std::size_t out_step,
                                                                 std::size_t n) {
  // Sixteen registers: up to six frames a pass, forward and mirrored in any mix (twelve running
  // sums, the row's two vectors and their reversal). Each frame's two sums wait on their own fused
  // multiply-adds, so a pass of one or two frames waits on that latency; with six, a row of a
  // ratio such as 160/441, which has two or three frames each way in a chunk, serves them all in
  // one pass, with no short pass left over.
  constexpr std::size_t max_frames = 6;
  for (std::size_t item = 0; item < items; ++item) {
    FrameRun forward = work[item].forward, mirrored = work[item].mirrored;
    while (forward.count > 0 || mirrored.count > 0) {
      // Half and half while both kinds last; either kind alone fills the pass.
      const std::size_t f = std::min(forward.count, max_frames - std::min(mirrored.count, max_frames / 2));
      const std::size_t r = std::min(mirrored.count, max_frames - f);
      pass_avx2_by_key<max_frames>((max_frames + 1) * f + r,
                                   std::make_index_sequence<(max_frames + 1) * (max_frames + 1)>{}, forward.x,
                                   mirrored.x, x_step, work[item].h, n, forward.out, mirrored.out, out_step);
      forward.count -= f;
      mirrored.count -= r;
      if (forward.count > 0) forward.x += f * x_step, forward.out += f * out_step;
      if (mirrored.count > 0) mirrored.x += r * x_step, mirrored.out += r * out_step;
    }
  }
}

// The masked extract, as GCC 12 warns of the undefined lanes its other extracts and its
// _mm512_reduce_add_ps start from.
__attribute__((target("avx512f,avx2,fma"))) inline float sum_lanes_avx512(__m512 s) {
  const __m512d d = _mm512_castps_pd(s);
  const __m256d low = _mm512_mask_extractf64x4_pd(_mm256_setzero_pd(), 0xFF, d, 0);
  const __m256d high = _mm512_mask_extractf64x4_pd(_mm256_setzero_pd(), 0xFF, d, 1);
  return sum_lanes_avx(_mm256_add_ps(_mm256_castpd_ps(low), _mm256_castpd_ps(high)));
}

__attribute__((target("avx512f,avx2,fma"))) inline void dot_pair_avx512(const float* x, const float* a, const float* b,
                                                                        std::size_t n, float* out_a, float* out_b) {
  __m512 a0 = _mm512_setzero_ps(), a1 = _mm512_setzero_ps(), b0 = _mm512_setzero_ps(), b1 = _mm512_setzero_ps();
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m512 x0 = _mm512_loadu_ps(x + i), x1 = _mm512_loadu_ps(x + i + 16);
    a0 = _mm512_fmadd_ps(x0, _mm512_loadu_ps(a + i), a0);
    a1 = _mm512_fmadd_ps(x1, _mm512_loadu_ps(a + i + 16), a1);
    b0 = _mm512_fmadd_ps(x0, _mm512_loadu_ps(b + i), b0);
    b1 = _mm512_fmadd_ps(x1, _mm512_loadu_ps(b + i + 16), b1);
  }
  float tail_a = 0.0f, tail_b = 0.0f;
  if (i < n) dot_pair_avx2(x + i, a + i, b + i, n - i, &tail_a, &tail_b);
  *out_a = sum_lanes_avx512(_mm512_add_ps(a0, a1)) + tail_a;
  *out_b = sum_lanes_avx512(_mm512_add_ps(b0, b1)) + tail_b;
}

// The lanes in reverse order (masked, for the same reason as the extracts above).
__attribute__((target("avx512f,avx2,fma"))) inline __m512 backwards_avx512(__m512 v, __m512i reverse) {
  return _mm512_mask_permutexvar_ps(v, 0xFFFF, reverse, v);
}

template <std::size_t F, std::size_t R>
__attribute__((target("avx512f,avx2,fma"))) inline void pass_avx512(const float* forward, const float* mirrored,
                                                                    std::size_t x_step, const float* h, std::size_t n,
                                                                    float* forward_out, float* mirrored_out,
                                                                    std::size_t out_step) {
  const __m512i reverse = _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512 fs[F > 0 ? F : 1][2], ms[R > 0 ? R : 1][2];
#pragma GCC unroll 8
  for (std::size_t f = 0; f < F; ++f) fs[f][0] = fs[f][1] = _mm512_setzero_ps();
#pragma GCC unroll 8
  for (std::size_t r = 0; r < R; ++r) ms[r][0] = ms[r][1] = _mm512_setzero_ps();
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m512 h0 = _mm512_loadu_ps(h + i), h1 = _mm512_loadu_ps(h + i + 16);
#pragma GCC unroll 8
    for (std::size_t f = 0; f < F; ++f) {
      const float* x = forward + f * x_step + i;
      fs[f][0] = _mm512_fmadd_ps(_mm512_loadu_ps(x), h0, fs[f][0]);
      fs[f][1] = _mm512_fmadd_ps(_mm512_loadu_ps(x + 16), h1, fs[f][1]);
    }
#pragma GCC unroll 8
    for (std::size_t r = 0; r < R; ++r) {
      const float* x = mirrored + r * x_step + n - 16 - i;
      ms[r][0] = _mm512_fmadd_ps(backwards_avx512(_mm512_loadu_ps(x), reverse), h0, ms[r][0]);
      ms[r][1] = _mm512_fmadd_ps(backwards_avx512(_mm512_loadu_ps(x - 16), reverse), h1, ms[r][1]);
    }
  }
#pragma GCC unroll 8
  for (std::size_t f = 0; f < F; ++f) forward_out[f * out_step] = sum_lanes_avx512(_mm512_add_ps(fs[f][0], fs[f][1]));
#pragma GCC unroll 8
  for (std::size_t r = 0; r < R; ++r) mirrored_out[r * out_step] = sum_lanes_avx512(_mm512_add_ps(ms[r][0], ms[r][1]));
  if (i < n) add_tails<F, R>(forward, mirrored, x_step, h, i, n, forward_out, mirrored_out, out_step);
}

// The pass of F = key ÷ (MaxR + 1) and R = key mod (MaxR + 1), called directly so that the
// compiler can inline each.
template <std::size_t MaxR, std::size_t... Key>
__attribute__((target("avx512f,avx2,fma"))) inline void pass_avx512_by_key(std::size_t key, std::index_sequence<Key...>,
                                                                           const float* forward, const float* mirrored,
                                                                           std::size_t x_step, const float* h,
                                                                           std::size_t n, float* forward_out,
                                                                           float* mirrored_out, std::size_t out_step) {
  (void)((key == Key && (pass_avx512<Key / (MaxR + 1), Key % (MaxR + 1)>(forward, mirrored, x_step, h, n, forward_out,
                                                                         mirrored_out, out_step),
                         true)) ||
         ...);
}

__attribute__((target("avx512f,avx2,fma"))) inline void shared_rows_avx512(const RowWork* work, std::size_t items,
                                                                           std::size_t x_step, std::size_t out_step,
                                                                           std::size_t n) {
  // Thirty-two registers: up to four forward and three mirrored frames a pass.
  constexpr std::size_t max_forward = 4, max_mirrored = 3;
  for (std::size_t item = 0; item < items; ++item) {
    FrameRun forward = work[item].forward, mirrored = work[item].mirrored;
    while (forward.count > 0 || mirrored.count > 0) {
      const std::size_t f = std::min<std::size_t>(forward.count, max_forward),
                        r = std::min<std::size_t>(mirrored.count, max_mirrored);
      pass_avx512_by_key<max_mirrored>((max_mirrored + 1) * f + r,
                                       std::make_index_sequence<(max_forward + 1) * (max_mirrored + 1)>{}, forward.x,
                                       mirrored.x, x_step, work[item].h, n, forward.out, mirrored.out, out_step);
      forward.count -= f;
      mirrored.count -= r;
      if (forward.count > 0) forward.x += f * x_step, forward.out += f * out_step;
      if (mirrored.count > 0) mirrored.x += r * x_step, mirrored.out += r * out_step;
    }
  }
}

inline bool has_avx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
inline bool has_avx512() { return has_avx2() && __builtin_cpu_supports("avx512f"); }

/// Every form this processor can run, the plain one first.
inline std::vector<Kernels> supported() {
  std::vector<Kernels> all{{"sse2", &dot_pair_sse2, &shared_rows_sse2}};
  if (has_avx2()) all.push_back({"avx2", &dot_pair_avx2, &shared_rows_avx2});
  if (has_avx512()) all.push_back({"avx512", &dot_pair_avx512, &shared_rows_avx512});
  return all;
}

#else

// Eight running sums let the compiler keep the loop in vector registers without reordering a
// single sum (which it may not do for floats on its own).
template <bool Mirrored>
inline float dot_portable(const float* x, const float* h, std::size_t n) {
  float sums[8] = {};
  for (std::size_t i = 0; i < n; i += 8) {
    for (std::size_t j = 0; j < 8; ++j) sums[j] += (Mirrored ? x[n - 1 - i - j] : x[i + j]) * h[i + j];
  }
  return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}

inline void dot_pair_portable(const float* x, const float* a, const float* b, std::size_t n, float* out_a,
                              float* out_b) {
  *out_a = dot_portable<false>(x, a, n);
  *out_b = dot_portable<false>(x, b, n);
}

inline void shared_rows_portable(const RowWork* work, std::size_t items, std::size_t x_step, std::size_t out_step,
                                 std::size_t n) {
  for (std::size_t item = 0; item < items; ++item) {
    const auto& [h, forward, mirrored] = work[item];
    for (std::size_t j = 0; j < forward.count; ++j)
      forward.out[j * out_step] = dot_portable<false>(forward.x + j * x_step, h, n);
    for (std::size_t j = 0; j < mirrored.count; ++j)
      mirrored.out[j * out_step] = dot_portable<true>(mirrored.x + j * x_step, h, n);
  }
}

inline std::vector<Kernels> supported() { return {{"portable", &dot_pair_portable, &shared_rows_portable}}; }

#endif

/// The fastest form this processor can run.
inline Kernels best() { return supported().back(); }

}  // namespace corvela_voice_core::sinc_dot
