#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tallybook {

// The media type to serve a document with: a known signature at the start of
// the bytes wins (except for SVG, which sniffs as XML), then the extension.
std::string_view contentTypeFor(std::span<const std::uint8_t> bytes, std::string_view path);

}  // namespace tallybook
