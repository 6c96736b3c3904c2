// Any request path, percent-escapes and invalid UTF-8 included: the served key
// is a key of the page, and every path handed back is valid UTF-8.
#include "asset_resolver.hpp"
#include "sample_bundle.hpp"
#include "utf8.hpp"

#include <cstdlib>
#include <string_view>

using namespace tallybook;

namespace {
bool validUtf8(std::string_view text) { return toValidUtf8(text) == text; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view requestPath(reinterpret_cast<const char*>(data), size);
  const auto resolved = resolveAsset(sampleBundle(), requestPath);
  if (const auto* asset = std::get_if<ResolvedAsset>(&resolved)) {
    if (!kSamplePage.contains(asset->servedKey) || !validUtf8(asset->path)) std::abort();
    if (asset->servedKey.ends_with(".html") && !validUtf8({reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size()}))
      std::abort();
  } else if (!validUtf8(std::get<AssetNotFound>(resolved).path)) {
    std::abort();
  }
  return 0;
}
