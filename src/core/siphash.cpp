/*
 * Computes SipHash-1-3 with a 128-bit result. The two key halves are mixed with fixed initial
 * words into four state words. Each whole 8-byte little-endian word of the message is absorbed
 * with one round. A last word carries the leftover bytes and the length. Two three-round finishes,
 * each after its own constant is XORed in, give the two halves.
 */
#include "siphash.hpp"

#include <bit>

namespace tallybook {
namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  // One round per message word, the 1 of SipHash-1-3; the word is XORed into v3 before the round
  // and into v0 after it.
  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }

  // Three rounds, the 3 of SipHash-1-3, then all four words folded into one.
  std::uint64_t finish() {
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

// First byte lowest: {0x01, 0x02} gives 0x0201. Fewer than 8 bytes leave the high bytes zero,
// which the final word needs.
std::uint64_t readLittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return value;
}

}  // namespace

Hash128 sipHash13x128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message) {
  State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL ^ 0xee, k0 ^ 0x6c7967656e657261ULL,
          k1 ^ 0x7465646279746573ULL};
  // Rounds the length down to a multiple of 8: a 13-byte message has 8 whole bytes, and the other
  // 5 go into the final word.
  const std::size_t whole = message.size() & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) s.compress(readLittleEndian(message.subspan(i, 8)));
  // The top byte holds the length mod 256, so an empty message still compresses one word.
  s.compress(readLittleEndian(message.subspan(whole)) | (std::uint64_t{message.size() & 0xff} << 56));
  // 0xee before the first finish and 0xdd before the second make the two halves come from
  // different states.
  s.v2 ^= 0xee;
  const std::uint64_t h1 = s.finish();
  s.v1 ^= 0xdd;
  return {h1, s.finish()};
}

}  // namespace tallybook
