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

// Sent with every answer: the page may load and reach only its own origin,
// so nothing it holds can leave the machine. Svelte sets styles through the
// CSSOM, which the policy does not govern; the one inline style is the entry
// document's `display: contents` wrapper, allowed by its hash.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; "
    "style-src 'self' 'unsafe-hashes' 'sha256-tcbDxjMo+xKqM21aCGYbs/QAJqB7yUXC06oPWDapBgc='; img-src 'self'; font-src 'self'; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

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
