#pragma once

#include <cstdint>
#include <span>

namespace tallybook {

struct Hash128 {
  std::uint64_t h1;
  std::uint64_t h2;
};

// SipHash-1-3 with 128-bit output, keyed by two 64-bit halves.
Hash128 sipHash13x128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message);

}  // namespace tallybook
