/*
 * Tests two download helpers. safeDownloadName reduces a name to its last path component without
 * leading dots, falling back to "download" when nothing is left. freeDownloadPath picks a path in
 * a folder that the caller's predicate does not report as taken. It numbers names as " (n)" before
 * the last extension and cuts long names to at most 255 bytes without splitting a UTF-8 character.
 */
#include "download_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace tallybook {
namespace {

class SafeDownloadName : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(SafeDownloadName, KeepsAPlainVisibleBaseName) {
  EXPECT_EQ(safeDownloadName(GetParam().first), GetParam().second);
}

// Only the last component survives, with leading dots removed; accented letters and spaces are
// kept. "dir/", "", "." and ".." leave nothing, so they become "download".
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
  // Each pick is marked taken before the next call, so the three calls yield the plain name, then
  // " (1)", then " (2)".
  for (int i = 0; i < 3; ++i) {
    chosen.push_back(freeDownloadPath(folder, "tallybook-2024-05-01.json", taken));
    existing.insert(chosen.back());
  }
  EXPECT_EQ(chosen, (std::vector<std::filesystem::path>{folder / "tallybook-2024-05-01.json",
                                                         folder / "tallybook-2024-05-01 (1).json",
                                                         folder / "tallybook-2024-05-01 (2).json"}));
}

TEST(FreeDownloadPath, NumbersNamesWithoutExtensionAtTheEnd) {
  // Only the last extension counts, so archive.tar.gz is numbered as archive.tar (1).gz, and a
  // name with no extension gets the number at its end.
  const std::set<std::filesystem::path> existing{"/d/notes", "/d/archive.tar.gz"};
  const auto taken = [&](const std::filesystem::path& p) { return existing.contains(p); };
  EXPECT_EQ(freeDownloadPath("/d", "notes", taken), "/d/notes (1)");
  EXPECT_EQ(freeDownloadPath("/d", "archive.tar.gz", taken), "/d/archive.tar (1).gz");
}

std::string repeated(std::string_view part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

struct LongName {
  const char* what;
  std::string name;
  int taken;  // how many numbered names are already there
  std::string expected;
};

class FreeDownloadPathOfLongNames : public testing::TestWithParam<LongName> {};

TEST_P(FreeDownloadPathOfLongNames, FitsTheFileSystemOnACharacterBoundary) {
  const LongName& c = GetParam();
  std::set<std::filesystem::path> existing;
  const auto taken = [&](const std::filesystem::path& p) { return existing.contains(p); };
  // Marks as taken the first c.taken names the function itself picks, so the checked call must
  // return the next numbered one.
  for (int i = 0; i < c.taken; ++i) existing.insert(freeDownloadPath("/d", c.name, taken));
  const std::string chosen = freeDownloadPath("/d", c.name, taken).filename();
  EXPECT_EQ(chosen, c.expected);
  // 255 bytes is the per-name limit of common Linux file systems such as ext4.
  EXPECT_LE(chosen.size(), 255u);
}

// Worked numbers: 300 a's plus ".json" (5 bytes) are cut to 250 + 5 = 255. Adding " (1)" (4 bytes)
// shrinks the stem to 246. With two-byte é, 250 bytes are 125 whole characters, but a leading "a"
// puts the cut inside one, leaving 124. Four-byte emoji leave 255 − 4 − 4 − 2 = 245 bytes, room
// for 61 of them. A 300-byte extension is itself cut, and with no extension 251 + 4 = 255.
INSTANTIATE_TEST_SUITE_P(
    Names, FreeDownloadPathOfLongNames,
    testing::Values(
        LongName{"fits", repeated("a", 250) + ".json", 0, repeated("a", 250) + ".json"},
        LongName{"ascii", repeated("a", 300) + ".json", 0, repeated("a", 250) + ".json"},
        LongName{"numbered", repeated("a", 300) + ".json", 1, repeated("a", 246) + " (1).json"},
        LongName{"numbered twice", repeated("a", 300) + ".json", 2, repeated("a", 246) + " (2).json"},
        // "é" is two bytes: 250 bytes of them leave no half character behind.
        LongName{"two-byte characters", repeated("é", 200) + ".json", 0, repeated("é", 125) + ".json"},
        LongName{"cut inside a character", "a" + repeated("é", 200) + ".json", 0, "a" + repeated("é", 124) + ".json"},
        LongName{"four-byte characters", "ab" + repeated("😀", 70) + ".csv", 1, "ab" + repeated("😀", 61) + " (1).csv"},
        LongName{"an extension too long to keep", "a." + repeated("b", 300), 0, "a." + repeated("b", 253)},
        LongName{"no extension", repeated("a", 300), 1, repeated("a", 251) + " (1)"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so every
      // other character of the description becomes an underscore.
      std::string name = info.param.what;
      std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return name;
    });

}  // namespace
}  // namespace tallybook
