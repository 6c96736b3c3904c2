#pragma once

#include <cstdint>
#include <span>

namespace tallybook {

// The default window icon's pixels, compiled in from icons/32x32.rgba.
std::span<const std::uint8_t> windowIconPixels();

}  // namespace tallybook
