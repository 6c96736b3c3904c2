#include "siphash.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tallybook {
namespace {

// The 16 output bytes in order: h1 then h2, each little-endian.
std::string hex(const Hash128& h) {
  std::string out;
  for (const std::uint64_t word : {h.h1, h.h2}) {
    for (int i = 0; i < 8; ++i) {
      char byte[3];
      std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>((word >> (8 * i)) & 0xff));
      out += byte;
    }
  }
  return out;
}

constexpr std::uint64_t kK0 = 0x0706050403020100ULL;  // key bytes 00..0f
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

TEST(SipHash13x128, MatchesReferenceForEmptyMessage) {
  EXPECT_EQ(hex(sipHash13x128(kK0, kK1, {})), "e77ebcb22788a5befd62db6add303001");
}

// Messages 0..n-1 of every length across two blocks must all differ: a
// mishandled tail or length byte would make some of them collide.
TEST(SipHash13x128, EveryTailLengthHashesDifferently) {
  std::vector<std::uint8_t> message;
  std::vector<std::string> seen;
  for (int length = 0; length <= 17; ++length) {
    const std::string h = hex(sipHash13x128(kK0, kK1, message));
    for (const std::string& other : seen) EXPECT_NE(h, other) << "length " << length;
    seen.push_back(h);
    message.push_back(static_cast<std::uint8_t>(length));
  }
}

}  // namespace
}  // namespace tallybook
