// The bundle compiled into the host holds the page's build output exactly.
#include "bundle_builder.hpp"
#include "embedded_bundle.hpp"

#include <gtest/gtest.h>

namespace tallybook {
namespace {

TEST(EmbeddedBundle, HoldsEveryFileOfThePageBuildByteForByte) {
  const auto files = readTree(TALLYBOOK_WEB_DIR);
  const AssetBundle& bundle = embeddedBundle();
  ASSERT_EQ(bundle.entries.size(), files.size());
  for (const auto& [path, content] : files) {
    SCOPED_TRACE(path);
    const auto bytes = bundle.lookup(path);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == content);
  }
}

TEST(EmbeddedBundle, HasTheEntryDocument) { EXPECT_TRUE(embeddedBundle().lookup("/index.html")); }

}  // namespace
}  // namespace tallybook
