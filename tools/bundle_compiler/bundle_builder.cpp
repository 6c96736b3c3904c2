/*
 * Packs a file tree into a minimal perfect-hash bundle. readTree maps "/"-prefixed relative paths
 * to file contents; buildBundle draws seeds from a fixed sequence, hashes every path, and retries
 * tryLayout until each bucket of about five keys finds a displacement pair sending its keys to
 * distinct free slots. Each file is then Brotli-compressed in slot order, and entries are built
 * last as views into the bundle's own paths and streams.
 */
#include "bundle_builder.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace tallybook {
namespace {

constexpr std::size_t kKeysPerBucket = 5;

std::vector<std::uint8_t> compress(const std::string& data) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  std::vector<std::uint8_t> out(size);
  // Brotli at quality 11 with a 22-bit window; size is updated to the real compressed length.
  if (!BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size, out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Deterministic seeds so that a build is reproducible.
std::uint64_t nextSeed(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

struct Layout {
  std::vector<Displacement> displacements;
  std::vector<std::size_t> keyOfSlot;
};

// Places the largest buckets first, each with the first displacement pair
// that puts all its keys in free, distinct slots.
std::optional<Layout> tryLayout(const std::vector<KeyHash>& hashes) {
  const auto n = static_cast<std::uint32_t>(hashes.size());
  // Ceiling division, so 12 keys give 3 buckets.
  const std::size_t bucketCount = (hashes.size() + kKeysPerBucket - 1) / kKeysPerBucket;
  std::vector<std::vector<std::size_t>> buckets(bucketCount);
  for (std::size_t k = 0; k < hashes.size(); ++k) buckets[hashes[k].g % bucketCount].push_back(k);
  std::vector<std::size_t> order(bucketCount);
  std::iota(order.begin(), order.end(), 0);
  // Stable sort keeps equal-sized buckets in index order, so the layout stays deterministic.
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return buckets[a].size() > buckets[b].size(); });

  // There are exactly n slots for n keys; SIZE_MAX marks a slot as free.
  Layout layout{std::vector<Displacement>(bucketCount), std::vector<std::size_t>(n, SIZE_MAX)};
  for (const std::size_t b : order) {
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        std::vector<std::uint32_t> slots;
        for (const std::size_t k : buckets[b]) {
          const std::uint32_t slot = slotOf(hashes[k], {d1, d2}, n);
          // A slot clash either with an earlier bucket or within this bucket leaves slots short,
          // and the size check below rejects this pair.
          if (layout.keyOfSlot[slot] != SIZE_MAX || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
          slots.push_back(slot);
        }
        if (slots.size() != buckets[b].size()) continue;
        for (std::size_t i = 0; i < slots.size(); ++i) layout.keyOfSlot[slots[i]] = buckets[b][i];
        layout.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    // One unplaceable bucket fails the whole layout, and buildBundle moves on to the next seed.
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

BuiltBundle buildBundle(const std::map<std::string, std::string>& files) {
  // An empty map would make bucketCount zero, and the modulo in tryLayout would divide by it.
  if (files.empty()) throw std::runtime_error("no files to bundle");
  std::vector<std::string> keys;
  for (const auto& [path, _] : files) keys.push_back(path);

  BuiltBundle bundle;
  // The state always starts at 0, so the same files always give the same seed and layout.
  std::uint64_t state = 0;
  std::optional<Layout> layout;
  while (!layout) {
    bundle.seed = nextSeed(state);
    std::vector<KeyHash> hashes;
    for (const std::string& key : keys) hashes.push_back(hashKey(key, bundle.seed));
    layout = tryLayout(hashes);
  }
  bundle.displacements = layout->displacements;
  // A successful layout fills every slot, so each path is emitted exactly once.
  for (const std::size_t k : layout->keyOfSlot) {
    bundle.paths.push_back(keys[k]);
    bundle.streams.push_back(compress(files.at(keys[k])));
  }
  // Entries are built only after paths and streams stop growing, since growth could move the data
  // the views point into.
  for (std::size_t i = 0; i < keys.size(); ++i) bundle.entries.push_back({bundle.paths[i], bundle.streams[i]});
  return bundle;
}

std::map<std::string, std::string> readTree(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // For example, root/js/app.js becomes "/js/app.js".
    std::string key = "/";
    key += item.path().lexically_relative(root).generic_string();
    files[key] = content.str();
  }
  return files;
}

}  // namespace tallybook
