/*
 * Checks that contentTypeFor, given a file's bytes and its path, returns the expected media type.
 * One suite varies only the extension over content with no known signature. The other puts a
 * leading signature against a mismatched extension and expects the signature to decide.
 */
#include "content_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tallybook {
namespace {

struct Case {
  std::string bytes;
  const char* path;
  const char* type;
};

class ContentTypeFor : public testing::TestWithParam<Case> {};

TEST_P(ContentTypeFor, PicksTheMediaType) {
  const std::string& bytes = GetParam().bytes;
  // Views the string's chars as unsigned bytes in place, so each case's content can be written as
  // an ordinary string literal.
  const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(contentTypeFor(span, GetParam().path), GetParam().type);
}

// None of this content starts with a signature, so the extension alone decides. A path with no
// extension, like an app route, or with an unlisted one falls back to text/html.
INSTANTIATE_TEST_SUITE_P(
    ByExtension, ContentTypeFor,
    testing::Values(Case{"export{}", "_app/immutable/entry/app.js", "text/javascript"},
                    Case{"export{}", "x.mjs", "text/javascript"},
                    Case{"body{}", "_app/immutable/assets/0.css", "text/css"},
                    Case{"a;b", "t.csv", "text/csv"},
                    Case{R"({"version":"1"})", "_app/version.json", "application/json"},
                    Case{"{}", "x.jsonld", "application/ld+json"},
                    Case{"plain", "notes.txt", "text/plain"},
                    Case{"{\\rtf1}", "x.rtf", "application/rtf"},
                    Case{"abc", "x.bin", "application/octet-stream"},
                    Case{"abc", "historique", "text/html"},
                    Case{"abc", "archive.unknown", "text/html"}));

// A signature counts only at the start of the content, after optional white space, and then
// overrides the extension. Markup appearing later in the text does not count.
INSTANTIATE_TEST_SUITE_P(
    BySignature, ContentTypeFor,
    testing::Values(Case{"<!doctype html><html>", "index.html", "text/html"},
                    Case{"\n  <!DOCTYPE html>", "page.txt", "text/html"},
                    Case{"\x89PNG\r\n\x1a\nrest", "logo.js", "image/png"},
                    Case{"GIF89a", "x", "image/gif"},
                    Case{"wOF2rest", "font.css", "font/woff2"},
                    Case{"<?xml version='1.0'?>", "feed.json", "text/xml"},
                    // SVG is XML inside; its extension decides.
                    Case{"<?xml version='1.0'?><svg/>", "icon.svg", "image/svg+xml"},
                    // Text that only looks like markup further in is not HTML.
                    Case{"const html = '<html>';", "x.js", "text/javascript"}));

}  // namespace
}  // namespace tallybook
