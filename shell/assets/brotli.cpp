#include "shell/assets/brotli.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace shell {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// Output grows in steps so a small file does not allocate the whole cap up front.
constexpr std::size_t kFirstChunk = 64 * 1024;

}  // namespace

Result<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t max_size) {
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return fail("brotli: cannot create a decoder");

  // One byte of room beyond the cap tells "exactly max_size" apart from "more than that"
  // without relying on when the decoder reports the end of the stream.
  const std::size_t room = max_size + 1;
  std::string out;
  std::size_t produced = 0;
  const std::uint8_t* next_in = data;
  std::size_t available_in = size;

  const auto too_large = [max_size] {
    return fail("brotli: decompressed data is larger than " + std::to_string(max_size) + " bytes");
  };

  for (;;) {
    if (produced > max_size) return too_large();
    if (produced == out.size()) {
      const std::size_t grown = out.empty() ? kFirstChunk : out.size() * 2;
      out.resize(std::min(grown, room));
    }
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data()) + produced;
    std::size_t available_out = out.size() - produced;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    produced = out.size() - available_out;

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (produced > max_size) return too_large();
        if (available_in != 0) return fail("brotli: data after the end of the stream");
        out.resize(produced);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // All input was handed over at once, so the stream is cut short.
        return fail("brotli: truncated stream");
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return fail(std::string("brotli: corrupt stream (") +
                    BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())) + ")");
    }
  }
}

}  // namespace shell
