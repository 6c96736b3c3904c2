/*
 * Tests the asset bundle's perfect-hash layout and lookup. It checks slotOf against a fixed
 * sixteen-path layout, round-trips buildBundle and lookup over several bundle sizes, and expects
 * an empty file set to throw. It also checks that a truncated content stream reads as absent
 * without affecting the other entries.
 */
#include "asset_bundle.hpp"
#include "bundle_builder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tallybook {
namespace {

// A published layout of sixteen page files: each path must hash to the slot
// listed for it.
TEST(SlotOf, PlacesKnownPathsInTheirPublishedSlots) {
  // A fixed seed and displacement pairs that go with exactly this list and order of paths, and are
  // used here as given.
  constexpr std::uint64_t seed = 0xE207DE9EB6020399ULL;
  constexpr std::array<Displacement, 4> pairs{{{0, 3}, {4, 13}, {0, 9}, {0, 0}}};
  const std::array<std::string, 16> paths{
      "/_app/immutable/chunks/586Q07GN.js",   "/_app/immutable/nodes/0.C-rnoWSv.js",
      "/_app/immutable/entry/start.B9W7DIxI.js", "/_app/immutable/entry/app.CNsDtcyU.js",
      "/_app/immutable/nodes/1.CmTPtCRo.js",  "/_app/immutable/chunks/BzNVv0Jp.js",
      "/_app/immutable/chunks/2EhDVM2H.js",   "/_app/version.json",
      "/_app/immutable/chunks/CsrePeqc.js",   "/_app/immutable/nodes/2.CQJ57Icr.js",
      "/_app/immutable/chunks/A1S3gK78.js",   "/index.html",
      "/_app/immutable/chunks/Dnd4DIfo.js",   "/_app/immutable/chunks/C7yS5Txb.js",
      "/_app/env.js",                         "/_app/immutable/assets/0.1e8sAUwn.css",
  };
  // A path's index in the array is its expected slot in a table of 16.
  for (std::uint32_t slot = 0; slot < paths.size(); ++slot) {
    EXPECT_EQ(slotOf(paths[slot], seed, pairs, 16), slot) << paths[slot];
  }
}

// Gives count distinct paths with distinct contents; for example, count 2 gives file0.js with
// "export const n = 0;" and file1.js with "export const n = 1;".
std::map<std::string, std::string> sampleFiles(int count) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < count; ++i) {
    files["/_app/immutable/chunks/file" + std::to_string(i) + ".js"] = "export const n = " + std::to_string(i) + ";";
  }
  return files;
}

class BuildBundle : public testing::TestWithParam<int> {};

// Lookup must return each file's exact bytes, and must miss both an unknown path and a known path
// with changed case, so matching is case-sensitive.
TEST_P(BuildBundle, FindsEveryFileInItsSlotAndNothingElse) {
  const auto files = sampleFiles(GetParam());
  const BuiltBundle built = buildBundle(files);
  const AssetBundle bundle = built.view();
  for (const auto& [path, content] : files) {
    const auto bytes = bundle.lookup(path);
    ASSERT_TRUE(bytes) << path;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
  }
  EXPECT_FALSE(bundle.lookup("/_app/immutable/chunks/missing.js"));
  EXPECT_FALSE(bundle.lookup("/_APP/immutable/chunks/file0.js"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BuildBundle, testing::Values(1, 2, 16, 40));

// A bundle with no files at all is refused with a runtime_error instead of being built empty.
TEST(BuildBundle, RefusesAnEmptyPage) { EXPECT_THROW(buildBundle({}), std::runtime_error); }

TEST(AssetBundleLookup, TreatsACorruptStreamAsAbsent) {
  BuiltBundle built = buildBundle({{"/a.js", std::string(500, 'a')}, {"/b.js", "b"}});
  // Entries are stored by slot, so the slot of /a.js is found from paths; with only two files it
  // is 0 or 1.
  const std::size_t slot = built.paths[0] == "/a.js" ? 0 : 1;
  // Cutting the stored stream in half makes /a.js fail to read, and lookup reports it as absent
  // while /b.js still resolves.
  built.entries[slot].content = built.entries[slot].content.first(built.entries[slot].content.size() / 2);
  EXPECT_FALSE(built.view().lookup("/a.js"));
  EXPECT_TRUE(built.view().lookup("/b.js"));
}

}  // namespace
}  // namespace tallybook
