// Any request URL: a 200 with one of the page's documents, or a 500 naming
// the path; both with the origin header.
#include "sample_bundle.hpp"
#include "scheme_response.hpp"
#include "utf8.hpp"

#include <cstdlib>
#include <string_view>

using namespace tallybook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  // The path is what follows the origin, before any query or fragment.
  const std::string_view beforeQuery = url.substr(0, url.find_first_of("?#"));
  const std::string_view path = requestPath(url);
  const bool onOrigin = beforeQuery.starts_with(kOrigin) && beforeQuery.size() > kOrigin.size();
  if (onOrigin ? path != beforeQuery.substr(kOrigin.size()) : !path.empty()) std::abort();

  const SchemeResponse response = respondToRequest(sampleBundle(), url);
  if (response.header("Access-Control-Allow-Origin") != kOrigin || response.header("content-type").empty()) std::abort();
  const std::string body(response.body.begin(), response.body.end());
  if (response.status == 200) {
    bool known = false;
    for (const auto& [key, text] : kSamplePage) known = known || body == text || body == toValidUtf8(text);
    if (!known) std::abort();
  } else if (response.status != 500 || !body.starts_with("asset not found: ")) {
    std::abort();
  }
  return 0;
}
