// Corrupt, truncated and padded streams: a result or nothing, never a fault.
#include "brotli_stream.hpp"

using namespace tallybook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  decompressBrotli({data, size});
  return 0;
}
