#include "download_name.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tallybook {
namespace {

class SafeDownloadName : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(SafeDownloadName, KeepsAPlainVisibleBaseName) {
  EXPECT_EQ(safeDownloadName(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeDownloadName,
    testing::Values(std::pair{"tallybook-2024-05-01.json", "tallybook-2024-05-01.json"},
                    std::pair{"transactions-2024-05-01.csv", "transactions-2024-05-01.csv"},
                    std::pair{"relevé été.csv", "relevé été.csv"},
                    std::pair{"../x", "x"},
                    std::pair{"/etc/passwd", "passwd"},
                    std::pair{"a/b.json", "b.json"},
                    std::pair{"../../.bashrc", "bashrc"},
                    std::pair{"..\x01/x", "x"},
                    std::pair{"dir/", "download"},
                    std::pair{"", "download"},
                    std::pair{".", "download"},
                    std::pair{"..", "download"}));

TEST(FreeDownloadPath, NumbersTakenNamesBeforeTheExtension) {
  std::set<std::filesystem::path> existing;
  const auto taken = [&](const std::filesystem::path& p) { return existing.contains(p); };
  const std::filesystem::path folder = "/home/u/Downloads";
  std::vector<std::filesystem::path> chosen;
  for (int i = 0; i < 3; ++i) {
    chosen.push_back(freeDownloadPath(folder, "tallybook-2024-05-01.json", taken));
    existing.insert(chosen.back());
  }
  EXPECT_EQ(chosen, (std::vector<std::filesystem::path>{folder / "tallybook-2024-05-01.json",
                                                         folder / "tallybook-2024-05-01 (1).json",
                                                         folder / "tallybook-2024-05-01 (2).json"}));
}

TEST(FreeDownloadPath, NumbersNamesWithoutExtensionAtTheEnd) {
  const std::set<std::filesystem::path> existing{"/d/notes", "/d/archive.tar.gz"};
  const auto taken = [&](const std::filesystem::path& p) { return existing.contains(p); };
  EXPECT_EQ(freeDownloadPath("/d", "notes", taken), "/d/notes (1)");
  EXPECT_EQ(freeDownloadPath("/d", "archive.tar.gz", taken), "/d/archive.tar (1).gz");
}

}  // namespace
}  // namespace tallybook
