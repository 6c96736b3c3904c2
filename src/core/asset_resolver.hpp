#pragma once

#include "asset_bundle.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallybook {

struct ResolvedAsset {
  std::vector<std::uint8_t> bytes;
  std::string servedKey;
  std::string path;  // the decoded request path, which picks the media type
};

struct AssetNotFound {
  std::string path;
};

// The bundle key of a path: the path itself, made absolute.
std::string assetKey(std::string_view path);

// Finds what a request path serves: the file itself, then the path as an
// .html page, then as a folder's index, then the entry document, which is
// how client-side routes reach the page.
std::variant<ResolvedAsset, AssetNotFound> resolveAsset(const AssetBundle& bundle, std::string_view requestPath);

}  // namespace tallybook
