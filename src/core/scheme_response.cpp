/*
 * Answers the web view's requests on the private scheme from the asset bundle. The URL is cut to a
 * path on the origin and resolved. A found asset goes out with the origin and content security
 * headers and a content type. Otherwise the answer is a plain-text 500.
 */
#include "scheme_response.hpp"

#include "asset_resolver.hpp"
#include "content_type.hpp"

namespace tallybook {

// Exact, case-sensitive match on the name; the first header with that name wins, and an absent one
// gives an empty view.
std::string_view SchemeResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

std::string_view requestPath(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  // Requiring more than the origin makes the bare origin give an empty path, as does any address
  // on another origin.
  if (url.size() > kOrigin.size() && url.starts_with(kOrigin)) return url.substr(kOrigin.size());
  return {};
}

SchemeResponse respondToRequest(const AssetBundle& bundle, std::string_view url) {
  SchemeResponse response{200,
                          {{"Access-Control-Allow-Origin", std::string(kOrigin)},
                           {"Content-Security-Policy", std::string(kContentSecurityPolicy)}},
                          {}};
  auto resolved = resolveAsset(bundle, requestPath(url));
  if (auto* asset = std::get_if<ResolvedAsset>(&resolved)) {
    // The type is chosen from both the bytes and the path. The bytes are then moved into the body,
    // since the resolved value is not used again.
    response.headers.emplace_back("content-type", std::string(contentTypeFor(asset->bytes, asset->path)));
    response.body = std::move(asset->bytes);
  } else {
    const std::string message = "asset not found: " + std::get<AssetNotFound>(resolved).path;
    response.status = 500;
    response.headers.emplace_back("content-type", "text/plain");
    response.body.assign(message.begin(), message.end());
  }
  return response;
}

}  // namespace tallybook
