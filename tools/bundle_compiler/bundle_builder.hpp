#pragma once

#include "asset_bundle.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tallybook {

// A bundle being built: owns its compressed streams, in slot order.
struct BuiltBundle {
  BuiltBundle() = default;
  BuiltBundle(BuiltBundle&&) = default;
  BuiltBundle(const BuiltBundle&) = delete;  // entries would point into the original

  std::uint64_t seed = 0;
  std::vector<Displacement> displacements;
  std::vector<std::string> paths;
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<AssetEntry> entries;  // views into paths and streams

  AssetBundle view() const { return {seed, displacements, entries}; }
};

// Compresses each file (keyed by its absolute path) and lays them out by a
// perfect hash over the paths. Throws when there are no files.
BuiltBundle buildBundle(const std::map<std::string, std::string>& files);

// Every file under `root`, keyed by "/" + its path relative to root.
std::map<std::string, std::string> readTree(const std::filesystem::path& root);

}  // namespace tallybook
