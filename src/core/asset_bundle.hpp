#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tallybook {

struct AssetEntry {
  std::string_view path;                // absolute within the origin, e.g. "/index.html"
  std::span<const std::uint8_t> content;  // one Brotli stream
};

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

// Read-only files of the page, indexed by a perfect hash over their paths:
// entries[slotOf(path)] is the only place a path can be.
struct AssetBundle {
  std::uint64_t seed;
  std::span<const Displacement> displacements;
  std::span<const AssetEntry> entries;

  // Decompressed into a fresh buffer on every call; a corrupt stream counts as absent.
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;
};

// The part of a key's hash that picks its displacement pair, and the two
// values the pair mixes into a slot.
struct KeyHash {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

KeyHash hashKey(std::string_view key, std::uint64_t seed);
std::uint32_t slotOf(const KeyHash& hash, Displacement displacement, std::uint32_t slots);

// Which slot of a table of `slots` entries a key hashes to.
std::uint32_t slotOf(std::string_view key, std::uint64_t seed, std::span<const Displacement> displacements,
                     std::uint32_t slots);

}  // namespace tallybook
