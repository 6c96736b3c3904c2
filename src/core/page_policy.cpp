/*
 * Decides whether the web view may show a URI: the page's origin, its paths and blob URLs, and
 * about:blank only under the automation policy.
 */
#include "page_policy.hpp"

#include "scheme_response.hpp"

#include <string>

namespace tallybook {

bool mayNavigateTo(std::string_view uri, const PagePolicy& policy) {
  const std::string origin(kOrigin);
  return uri == origin || uri.starts_with(origin + "/") || uri.starts_with("blob:" + origin + "/") ||
         (policy.mayShowBlankPage && uri == "about:blank");
}

}  // namespace tallybook
