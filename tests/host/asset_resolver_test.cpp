#include "asset_resolver.hpp"
#include "bundle_builder.hpp"
#include "scheme_response.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tallybook {
namespace {

const std::string kIndex = "<!doctype html><title>Tallybook</title>";

// Covers the shapes the resolver maps specially: the entry document, extensionless pages, a folder
// index, and a non-ASCII UTF-8 file name that the request percent-encodes.
const std::map<std::string, std::string> kPage{
    {"/index.html", kIndex},
    {"/_app/env.js", "export const env={}"},
    {"/_app/version.json", R"({"version":"1"})"},
    {"/_app/immutable/assets/0.abc.css", "body{}"},
    {"/about.html", "<html><p>about"},
    {"/docs/index.html", "<html><p>docs"},
    {"/caf\xC3\xA9.js", "export default 1"},
};

// Written out: the page may reach nothing but its own origin, and runs no eval.
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self'; "
    "style-src 'self' 'unsafe-hashes' 'sha256-tcbDxjMo+xKqM21aCGYbs/QAJqB7yUXC06oPWDapBgc='; img-src 'self'; font-src 'self'; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// Turns response bytes into a string so they can be compared with the kPage contents.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The requested URL, the kPage key whose content must come back, and the content-type expected for
// it.
struct Case {
  const char* url;
  const char* servedPath;
  const char* contentType;
};

class RespondToRequest : public testing::TestWithParam<Case> {};

// Every case must answer 200 with the served file's bytes and carry the same origin and CSP
// headers.
TEST_P(RespondToRequest, ServesTheExpectedFile) {
  const BuiltBundle bundle = buildBundle(kPage);
  const SchemeResponse response = respondToRequest(bundle.view(), GetParam().url);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text(response.body), kPage.at(GetParam().servedPath));
  EXPECT_EQ(response.header("content-type"), GetParam().contentType);
  EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "tallybook://localhost");
  EXPECT_EQ(response.header("Content-Security-Policy"), kPolicy);
}

// For example, "/_app/env.js#top?v=2" serves env.js because everything after '#' is fragment,
// "%5Fapp" decodes to "_app", "/about" resolves to about.html and "/docs/" resolves to
// docs/index.html.
INSTANTIATE_TEST_SUITE_P(
    Paths, RespondToRequest,
    testing::Values(Case{"tallybook://localhost", "/index.html", "text/html"},
                    Case{"tallybook://localhost/", "/index.html", "text/html"},
                    Case{"tallybook://localhost/index.html", "/index.html", "text/html"},
                    Case{"tallybook://localhost/index", "/index.html", "text/html"},
                    Case{"tallybook://localhost/_app/env.js?v=2#top", "/_app/env.js", "text/javascript"},
                    Case{"tallybook://localhost/_app/env.js#top?v=2", "/_app/env.js", "text/javascript"},
                    Case{"tallybook://localhost/_app/env.js/", "/_app/env.js", "text/javascript"},
                    Case{"tallybook://localhost/%5Fapp/version.json", "/_app/version.json", "application/json"},
                    Case{"tallybook://localhost/_app/immutable/assets/0.abc.css", "/_app/immutable/assets/0.abc.css", "text/css"},
                    Case{"tallybook://localhost/caf%C3%A9.js", "/caf\xC3\xA9.js", "text/javascript"},
                    Case{"tallybook://localhost/about", "/about.html", "text/html"},
                    Case{"tallybook://localhost/docs/", "/docs/index.html", "text/html"},
                    // Client-side routes and wrong case fall back to the entry document.
                    Case{"tallybook://localhost/historique", "/index.html", "text/html"},
                    Case{"tallybook://localhost/INDEX.HTML", "/index.html", "text/html"},
                    Case{"tallybook://localhost/missing/", "/index.html", "text/html"}));

// Without an entry document to fall back on, a miss is a 500 naming the
// decoded path, still with the origin header.
class RespondWithoutEntryDocument : public testing::TestWithParam<std::pair<const char*, const char*>> {};

// With index.html removed, paths that would have fallen back to it answer 500 with the decoded
// path in a text/plain body.
TEST_P(RespondWithoutEntryDocument, FailsWithTheDecodedPath) {
  std::map<std::string, std::string> page = kPage;
  page.erase("/index.html");
  const BuiltBundle bundle = buildBundle(page);
  const SchemeResponse response = respondToRequest(bundle.view(), GetParam().first);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(text(response.body), std::string("asset not found: ") + GetParam().second);
  EXPECT_EQ(response.header("content-type"), "text/plain");
  EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "tallybook://localhost");
  EXPECT_EQ(response.header("Content-Security-Policy"), kPolicy);
}

// "/" reports "index.html" without its slash, "%2F" decodes to a real slash, the invalid bytes
// "%FF" and "%C3" each become U+FFFD, and malformed escapes such as "100%" or "%zz" are kept
// literally.
INSTANTIATE_TEST_SUITE_P(
    Paths, RespondWithoutEntryDocument,
    testing::Values(std::pair{"tallybook://localhost/", "index.html"},
                    std::pair{"tallybook://localhost/x%2Fy", "x/y"},
                    std::pair{"tallybook://localhost/bad%FF%C3.js", "bad\xEF\xBF\xBD\xEF\xBF\xBD.js"},
                    std::pair{"tallybook://localhost/100%", "100%"},
                    std::pair{"tallybook://localhost/%zz", "%zz"}));

// Dropping the last byte of index.html leaves it unreadable, so a client route with no file of its
// own finds nothing, while a file that exists still resolves.
TEST(ResolveAsset, ACorruptEntryDocumentFailsEveryPathWithoutAFileOfItsOwn) {
  BuiltBundle built = buildBundle(kPage);
  for (AssetEntry& entry : built.entries) {
    if (entry.path == "/index.html") entry.content = entry.content.first(entry.content.size() - 1);
  }
  EXPECT_TRUE(std::holds_alternative<AssetNotFound>(resolveAsset(built.view(), "/historique")));
  EXPECT_TRUE(std::holds_alternative<ResolvedAsset>(resolveAsset(built.view(), "/_app/env.js")));
}

// Invalid UTF-8 in HTML is replaced with U+FFFD, while a non-HTML file keeps its raw bytes.
TEST(ResolveAsset, RepairsInvalidUtf8InHtmlOnly) {
  const BuiltBundle bundle = buildBundle({{"/index.html", "<p>\xFF</p>"}, {"/data.bin", "\xFF"}});
  const auto html = std::get<ResolvedAsset>(resolveAsset(bundle.view(), "/"));
  EXPECT_EQ(text(html.bytes), "<p>\xEF\xBF\xBD</p>");
  const auto binary = std::get<ResolvedAsset>(resolveAsset(bundle.view(), "/data.bin"));
  EXPECT_EQ(text(binary.bytes), "\xFF");
}

// A leading slash is added only when it is missing, and invalid UTF-8 in the key is repaired the
// same way as in HTML.
TEST(AssetKey, MakesThePathAbsolute) {
  EXPECT_EQ(assetKey("index.html"), "/index.html");
  EXPECT_EQ(assetKey("/index.html"), "/index.html");
  EXPECT_EQ(assetKey("a\xFF"), "/a\xEF\xBF\xBD");
}

// Query and fragment are dropped, an origin with no path gives an empty path, and any other origin
// also gives "".
TEST(RequestPath, KeepsOnlyThePathOnThePagesOrigin) {
  EXPECT_EQ(requestPath("tallybook://localhost/a/b?q#f"), "/a/b");
  EXPECT_EQ(requestPath("tallybook://localhost"), "");
  EXPECT_EQ(requestPath("https://example.com/a"), "");
}

}  // namespace
}  // namespace tallybook
