// Any document bytes and path: always a media type.
#include "content_type.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

using namespace tallybook;

// The first byte tells how long the path is; the rest is the document.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t pathLength = std::min<std::size_t>(data[0], size - 1);
  const std::string_view path(reinterpret_cast<const char*>(data + 1), pathLength);
  const std::span<const std::uint8_t> document(data + 1 + pathLength, size - 1 - pathLength);
  if (contentTypeFor(document, path).empty()) std::abort();
  return 0;
}
