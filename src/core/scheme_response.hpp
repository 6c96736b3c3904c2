#pragma once

#include "asset_bundle.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallybook {

// The page's origin. Its database belongs to it, so it never changes.
inline constexpr std::string_view kScheme = "tallybook";
inline constexpr std::string_view kOrigin = "tallybook://localhost";

struct SchemeResponse {
  int status;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  std::string_view header(std::string_view name) const;
};

// The path of a URL on the page's origin without query or fragment; empty
// for the bare origin and for any other address.
std::string_view requestPath(std::string_view url);

// The answer to one request of the web view on the private scheme.
SchemeResponse respondToRequest(const AssetBundle& bundle, std::string_view url);

}  // namespace tallybook
