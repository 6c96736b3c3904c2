#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tallybook {

// Decodes one complete Brotli stream; nullopt when it is corrupt, truncated
// or followed by stray bytes.
std::optional<std::vector<std::uint8_t>> decompressBrotli(std::span<const std::uint8_t> stream);

}  // namespace tallybook
