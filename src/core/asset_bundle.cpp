/*
 * Finds a page file by path in a table indexed by a perfect hash, then decompresses it. A key is
 * hashed with a seed. One part of the hash picks a displacement pair, and the other two parts are
 * mixed with that pair into a slot index. lookup then checks that the entry in that slot really
 * holds the key.
 */
#include "asset_bundle.hpp"

#include "brotli_stream.hpp"
#include "siphash.hpp"


namespace tallybook {

KeyHash hashKey(std::string_view key, std::uint64_t seed) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  // The 128-bit hash is split into three 32-bit parts: g from the top of h1, f1 from its bottom,
  // f2 from the bottom of h2.
  const Hash128 h = sipHash13x128(0, seed, bytes);
  return {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
          static_cast<std::uint32_t>(h.h2)};
}

std::uint32_t slotOf(const KeyHash& hash, Displacement displacement, std::uint32_t slots) {
  // Unsigned 32-bit arithmetic wraps before the remainder is taken; e.g. d1 2, d2 5, f1 3, f2 7
  // and 10 slots give (5 + 6 + 7) % 10 = 8.
  return (displacement.d2 + hash.f1 * displacement.d1 + hash.f2) % slots;
}

std::uint32_t slotOf(std::string_view key, std::uint64_t seed, std::span<const Displacement> displacements,
                     std::uint32_t slots) {
  const KeyHash hash = hashKey(key, seed);
  return slotOf(hash, displacements[hash.g % displacements.size()], slots);
}

std::optional<std::vector<std::uint8_t>> AssetBundle::lookup(std::string_view key) const {
  // An empty table returns here, before the slot remainder would divide by zero.
  if (entries.empty()) return std::nullopt;
  const AssetEntry& entry = entries[slotOf(key, seed, displacements, static_cast<std::uint32_t>(entries.size()))];
  // Every key lands on some slot, so the stored path must be compared to tell a hit from a key the
  // bundle lacks.
  if (entry.path != key) return std::nullopt;
  return decompressBrotli(entry.content);
}

}  // namespace tallybook
