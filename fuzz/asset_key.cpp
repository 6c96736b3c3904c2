// Any bytes as a path: the key is absolute and valid UTF-8, and making a
// text valid twice changes nothing more.
#include "asset_resolver.hpp"
#include "utf8.hpp"

#include <cstdlib>
#include <string_view>

using namespace tallybook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string valid = toValidUtf8(bytes);
  if (toValidUtf8(valid) != valid) std::abort();
  if (valid.size() < size) std::abort();  // each replaced subpart is at most as long as U+FFFD
  const std::string key = assetKey(bytes);
  if (!key.starts_with('/') || toValidUtf8(key) != key) std::abort();
  return 0;
}
