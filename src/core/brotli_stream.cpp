/*
 * Decompresses one Brotli stream into a growing vector, using the brotli library's streaming
 * decoder. The decoder gets the whole input at once. So any result other than success or a request
 * for more output space means the stream is bad or cut short.
 */
#include "brotli_stream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tallybook {

std::optional<std::vector<std::uint8_t>> decompressBrotli(std::span<const std::uint8_t> stream) {
  // The unique_ptr destroys the decoder on every return path.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // Decodes straight into the result, doubling it when full: staging through
  // a small buffer made each request several times slower.
  std::vector<std::uint8_t> out(std::max<std::size_t>(stream.size() * 4, 4096));
  std::size_t written = 0;
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  for (;;) {
    // The pointers are recomputed on each pass because resizing may move the buffer.
    std::uint8_t* next_out = out.data() + written;
    std::size_t available_out = out.size() - written;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // The decoder lowers available_out as it writes, so this gives the total bytes written across
    // all passes.
    written = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Success with input left over means bytes follow the end of the stream.
      if (available_in != 0) return std::nullopt;
      out.resize(written);
      return out;
    }
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    out.resize(out.size() * 2);
  }
}

}  // namespace tallybook
