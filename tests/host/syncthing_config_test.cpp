#include "syncthing_config.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace tallybook {
namespace {

std::string fixture() {
  // An unreadable fixture leaves the stream empty, so the tests that need it fail on their own
  // assertions.
  std::ifstream file(TALLYBOOK_FIXTURES "/syncthing-1.19-config.xml");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The fixture with its `<gui>` element replaced.
std::string withGui(const std::string& gui) {
  // [^] matches any character, newlines included, and * is greedy, so the match runs from the
  // first <gui to the last </gui>; an empty replacement removes the element.
  return std::regex_replace(fixture(), std::regex("<gui[^]*</gui>"), gui);
}

TEST(SyncthingConfigTest, ReadsTheGuiOfADebianConfig) {
  const auto gui = readSyncthingGui(fixture());
  ASSERT_TRUE(gui);
  EXPECT_EQ(gui->apiKey, "hxE7JkUTfXrNtPWbCbWuKNeFOLChzN0j");
  EXPECT_EQ(gui->url, "http://127.0.0.1:8384");
}

TEST(SyncthingConfigTest, AlwaysCallsThisMachine) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(<gui enabled="true" tls="true"><address>0.0.0.0:9000</address><apikey>k</apikey></gui>)", "https://127.0.0.1:9000"},
      {R"(<gui><address>localhost:8385</address><apikey>k</apikey></gui>)", "http://127.0.0.1:8385"},
      {R"(<gui><address>[::]:8384</address><apikey>k</apikey></gui>)", "http://127.0.0.1:8384"},
  };
  for (const auto& [gui, url] : cases) {
    const auto read = readSyncthingGui(withGui(gui));
    ASSERT_TRUE(read) << gui;
    EXPECT_EQ(read->url, url);
  }
}

TEST(SyncthingConfigTest, RefusesAGuiItCannotUse) {
  // Refused in turn: disabled, bound to another machine, a socket path, a port over 65535, no
  // port, no key, an empty key, a key with a line break or markup, a misnamed element, and no gui
  // element at all.
  const std::string cases[] = {
      R"(<gui enabled="false"><address>127.0.0.1:8384</address><apikey>k</apikey></gui>)",
      R"(<gui><address>192.168.1.4:8384</address><apikey>k</apikey></gui>)",
      R"(<gui><address>/run/syncthing.sock</address><apikey>k</apikey></gui>)",
      R"(<gui><address>127.0.0.1:99999</address><apikey>k</apikey></gui>)",
      R"(<gui><address>127.0.0.1:</address><apikey>k</apikey></gui>)",
      R"(<gui><address>127.0.0.1:8384</address></gui>)",
      R"(<gui><address>127.0.0.1:8384</address><apikey></apikey></gui>)",
      // A key that would break the request's header.
      R"(<gui><address>127.0.0.1:8384</address><apikey>k
X-Other: 1</apikey></gui>)",
      R"(<gui><address>127.0.0.1:8384</address><apikey>k<b/></apikey></gui>)",
      R"(<guide><address>127.0.0.1:8384</address><apikey>k</apikey></guide>)",
      "",
  };
  for (const std::string& gui : cases) EXPECT_EQ(readSyncthingGui(withGui(gui)), std::nullopt) << gui;
  // A gui element that is never closed, with no fixture around it, is refused too.
  EXPECT_EQ(readSyncthingGui("<gui><address>127.0.0.1:8384</address><apikey>k</apikey>"), std::nullopt);
}

TEST(SyncthingConfigTest, SkipsWhatIsCommentedOut) {
  const std::string live = R"(<gui><address>127.0.0.1:8384</address><apikey>live</apikey></gui>)";
  const std::string old = R"(<!-- <gui><address>127.0.0.1:9999</address><apikey>old</apikey></gui> -->)";
  // Comments are skipped whether they hold a whole gui element or sit inside one; an unclosed
  // comment hides everything after it.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {old + live, "live"},
      {R"(<gui><!-- <apikey>old</apikey> --><address>127.0.0.1:8384</address><apikey>live</apikey></gui>)", "live"},
      {old, std::nullopt},
      {"<!-- " + live, std::nullopt},  // never closed
  };
  for (const auto& [gui, key] : cases) {
    const auto read = readSyncthingGui(withGui(gui));
    // Compares the key as an optional, so a missing result and a wrong key are caught by one
    // expectation.
    EXPECT_EQ(read ? std::optional(read->apiKey) : std::nullopt, key) << gui;
    if (read) {
      EXPECT_EQ(read->url, "http://127.0.0.1:8384");
    }
  }
}

TEST(SyncthingConfigTest, ReadsTheFirstConfigThatIsASmallFileWithoutWaiting) {
  char pattern[] = "/tmp/syncthing-config-XXXXXX";
  const std::filesystem::path base = mkdtemp(pattern);
  const auto path = [&](const char* name) { return (base / name).string(); };
  std::ofstream(path("config.xml")) << "<configuration/>";
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);  // no writer: a blocking read would wait for good
  std::filesystem::create_directory(path("folder"));
  std::ofstream(path("huge"));
  std::filesystem::resize_file(path("huge"), kMaxSyncthingConfigSize + 1);
  std::ofstream(path("limit"));
  std::filesystem::resize_file(path("limit"), kMaxSyncthingConfigSize);

  // The missing file, the FIFO, the folder and the file one byte over the limit are each passed
  // over in order until config.xml is read.
  EXPECT_EQ(readSyncthingConfig({path("missing"), path("fifo"), path("folder"), path("huge"), path("config.xml")}),
            "<configuration/>");
  // When no candidate qualifies, the result is nullopt; a file of exactly the limit is still read
  // whole.
  EXPECT_EQ(readSyncthingConfig({path("fifo"), path("huge")}), std::nullopt);
  EXPECT_EQ(readSyncthingConfig({path("limit")})->size(), kMaxSyncthingConfigSize);
  std::filesystem::remove_all(base);
}

TEST(SyncthingConfigTest, LooksInTheStateFolderFirst) {
  // The state folder comes before the config folder. Empty overrides fall back to .local/state and
  // .config under home, and given ones replace them.
  EXPECT_EQ(syncthingConfigPaths("/home/u", "", ""),
            (std::vector<std::string>{"/home/u/.local/state/syncthing/config.xml", "/home/u/.config/syncthing/config.xml"}));
  EXPECT_EQ(syncthingConfigPaths("/home/u", "/s", "/c"),
            (std::vector<std::string>{"/s/syncthing/config.xml", "/c/syncthing/config.xml"}));
}

}  // namespace
}  // namespace tallybook
