// Any text as base64: accepted only when it is the one encoding of what it
// decodes to, and any bytes come back from their encoding.
#include "base64.hpp"

#include <cstdlib>
#include <string_view>

using namespace tallybook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto bytes = decodeBase64(input); bytes && encodeBase64(*bytes) != input) std::abort();
  if (decodeBase64(encodeBase64(input)) != input) std::abort();
  return 0;
}
