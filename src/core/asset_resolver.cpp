/*
 * Turns a request path from the page into a bundle file. The path is percent-decoded, made valid
 * UTF-8 and stripped of one trailing and one leading slash. Then up to four keys are tried in
 * order, and the first one the bundle holds is returned together with the key that served it. HTML
 * files go through UTF-8 repair before they are served.
 */
#include "asset_resolver.hpp"

#include "utf8.hpp"

#include <array>
#include <optional>

namespace tallybook {
namespace {

// -1 marks a character that is not a hex digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      // E.g. "%2F" becomes "/", so a decoded path can gain slashes it did not show before.
      out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  // Decoded bytes can form invalid UTF-8, e.g. a lone "%FF", and are replaced here.
  return toValidUtf8(out);
}

std::string decodedPath(std::string_view requestPath) {
  if (requestPath.ends_with('/')) requestPath.remove_suffix(1);
  std::string path = percentDecode(requestPath);
  // "/" and "" both end up empty once the trailing slash is cut, and so ask for the entry
  // document.
  if (path.empty()) return "index.html";
  if (path.starts_with('/')) path.erase(0, 1);
  return path;
}

}  // namespace

std::string assetKey(std::string_view path) {
  const std::string valid = toValidUtf8(path);
  return valid.starts_with('/') ? valid : "/" + valid;
}

std::variant<ResolvedAsset, AssetNotFound> resolveAsset(const AssetBundle& bundle, std::string_view requestPath) {
  // E.g. "/docs/" decodes to "docs" and tries "/docs", "/docs.html", "/docs/index.html", then
  // "/index.html".
  std::string path = decodedPath(requestPath);
  const std::array candidates{assetKey(path), assetKey(path + ".html"), assetKey(path + "/index.html"),
                              std::string("/index.html")};
  for (const std::string& key : candidates) {
    std::optional<std::vector<std::uint8_t>> bytes = bundle.lookup(key);
    if (!bytes) continue;
    if (key.ends_with(".html")) {
      const std::string text = toValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      bytes->assign(text.begin(), text.end());
    }
    return ResolvedAsset{std::move(*bytes), key, std::move(path)};
  }
  // Only reached when not even "/index.html" is in the bundle.
  return AssetNotFound{std::move(path)};
}

}  // namespace tallybook
