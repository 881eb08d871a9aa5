// A fixed-input windowed-sinc sample-rate converter. Every call takes one chunk of a fixed
// number of frames (or several whole chunks) and answers what the converter can now give, so the
// output per chunk varies by a frame or so around chunk × ratio. Output frame k sits at input position k ÷ ratio,
// delayed by half the sinc length: the converter never needs input from the future, and that start-up delay, like the
// tail pushed out by padding and flushing, is part of the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/capture/sinc_dot.h"

namespace corvela_voice_core {

/// One vector of frames per channel.
using ChannelFrames = std::vector<std::vector<float>>;

/// The filter. The kernel is a sinc under a squared Blackman-Harris window, tabulated at
/// `oversampling_factor` points per input frame; values between table points are linearly
/// interpolated.
struct SincParameters {
  std::size_t sinc_len = 256;            ///< taps per output frame; a positive multiple of 8
  double f_cutoff = 0.95;                ///< relative to the Nyquist frequency of the lower rate
  std::size_t oversampling_factor = 256; ///< table points per input frame
};

class WindowedSincResampler {
 public:
  /// `ratio` is output rate ÷ input rate. `max_relative_ratio` bounds how far the ratio could
  /// move from `ratio` (at least 1); this converter keeps its ratio, so it only sizes buffers.
  /// The error text says which setting is out of range.
  static std::expected<WindowedSincResampler, std::string> create(double ratio, double max_relative_ratio,
                                                                  const SincParameters& sinc, std::size_t chunk_size,
                                                                  std::size_t channels);

  WindowedSincResampler(WindowedSincResampler&&) = default;
  WindowedSincResampler& operator=(WindowedSincResampler&&) = default;
  WindowedSincResampler(const WindowedSincResampler&) = delete;
  WindowedSincResampler& operator=(const WindowedSincResampler&) = delete;

  std::size_t chunk_size() const { return chunk_; }
  std::size_t channels() const { return channels_; }
  /// Output frames of start-up delay, counted at the output rate.
  double output_delay() const { return static_cast<double>(sinc_len_) / 2.0 * ratio_; }
  /// L when the ratio is L/M with L small enough for a kernel row per fraction (one inner product
  /// per frame); 0 for other ratios, whose frames are each interpolated between two table rows.
  std::size_t fraction_rows() const { return phases_; }

  /// One full chunk: exactly chunk_size() frames for each channel.
  std::expected<ChannelFrames, std::string> process(std::span<const std::span<const float>> input);
  /// Several full chunks at once: a whole, non-zero multiple of chunk_size() frames for each
  /// channel. The answer is what process would give for each chunk in turn, end to end; each row
  /// of kernel coefficients then serves more frames for every time it is read.
  std::expected<ChannelFrames, std::string> process_chunks(std::span<const std::span<const float>> input);
  /// Fewer frames than a chunk (the same count for every channel); the rest is silence.
  std::expected<ChannelFrames, std::string> process_partial(std::span<const std::span<const float>> input);
  /// A partial chunk with no input at all: pushes out what the converter still holds.
  std::expected<ChannelFrames, std::string> flush();

 private:
  WindowedSincResampler() = default;
  // Takes `frames` of input per channel, padded with silence to `chunks` whole chunks.
  std::expected<ChannelFrames, std::string> run(std::span<const std::span<const float>> input, std::size_t frames,
                                                std::size_t chunks);
  // Append every frame whose window has arrived: interpolated between table rows, or from the
  // row of its fraction.
  void table_frames(ChannelFrames& out);
  void row_frames(ChannelFrames& out);
  // Appends the output frame at input position `position` (`newest` its whole part) to each
  // channel, interpolated between the two table rows around its fraction.
  void interpolated_frame(double position, std::int64_t newest, ChannelFrames& out);

  double ratio_ = 1.0;
  double cutoff_ = 1.0;
  std::size_t chunk_ = 0;
  std::size_t channels_ = 0;
  std::size_t sinc_len_ = 0;
  std::size_t oversampling_ = 0;
  std::size_t max_output_per_call_ = 0;
  sinc_dot::Kernels dot_{};

  // When the ratio is L/M in lowest terms with a small L, output frame k sits at input
  // position k·M/L, so only L fractions ever occur: `rows_` then holds, for each fraction r/L up
  // to 1/2, the kernel already interpolated between its two table points (L/2 + 1 rows of
  // sinc_len taps; a fraction above 1/2 reads the row of 1 - r/L backwards), and each output frame
  // is one inner product. Otherwise `phases_` is 0 and `rows_` is the table itself:
  // (oversampling + 1) rows of sinc_len taps, one per fractional phase, each summing to 1.
  std::size_t phases_ = 0;
  std::uint64_t step_whole_ = 0, step_rest_ = 0;  ///< M ÷ L and M mod L
  std::uint64_t next_whole_ = 0, next_rest_ = 0;  ///< next output's position: whole + rest ÷ L
  struct AlignedFree {
    void operator()(float* p) const;
  };
  std::unique_ptr<float[], AlignedFree> rows_;
  // Frame j after a frame at a whole position lies whole_of_[j] + step_rest_of_[j] ÷ L further
  // on (j < L); place_[r] is the j whose fraction is r/L. Then the work for each kept row.
  std::vector<std::uint64_t> whole_of_, step_rest_of_;
  std::vector<std::size_t> place_;
  std::vector<sinc_dot::RowWork> work_;

  // Per channel: input frames from absolute index `buffer_start_` on; before the first call it
  // holds sinc_len frames of silence at negative indices.
  std::vector<std::vector<float>> buffers_;
  std::int64_t buffer_start_ = 0;
  std::int64_t received_ = 0;     ///< input frames taken so far, padding included
  std::uint64_t next_output_ = 0; ///< index of the next output frame
};

}  // namespace corvela_voice_core
