/*
 * Tests turning Syncthing REST answers into a SyncthingStatus and building a folder config to send
 * back. readSyncthingStatus takes a fixed array of answer bodies indexed by SyncthingAnswer and
 * reads this device's id from the system status. For each configured folder it lists the other
 * devices, with names from the device config, last-seen times from the stats and connection state
 * from the connections answer. An answer that is missing or oddly shaped blanks only what it
 * supplies. syncthingFolderId and syncthingFolderConfig build an id and a JSON body whose texts
 * are escaped.
 */
#include "syncthing_rest.hpp"

#include "json.hpp"

#include <gtest/gtest.h>

namespace tallybook {
namespace {

// Device ids in the eight-groups-of-seven shape; withIds puts them where the answers say $ME,
// $PHONE and $LAPTOP.
constexpr const char* kMe = "AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA";
constexpr const char* kPhone = "BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB";
constexpr const char* kLaptop = "CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC";

std::string withIds(std::string text) {
  for (const auto& [name, id] : {std::pair{"$ME", kMe}, {"$PHONE", kPhone}, {"$LAPTOP", kLaptop}}) {
    // Replaces every occurrence; searching again from the start ends because no id contains its
    // placeholder.
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, std::string_view(name).size(), id);
  }
  return text;
}

// Answers as Syncthing 1.19 gives them, members the host does not read included.
std::array<std::string, kSyncthingAnswers> syncthingAnswers() {
  // Bodies in the order of the answer indices the tests use: system status, folder config, device
  // config, device stats and connections.
  return {withIds(R"({"alloc":12345678,"connectionServiceStatus":{},"cpuPercent":0,"discoveryEnabled":true,
                      "goroutines":60,"myID":"$ME","pathSeparator":"/","startTime":"2024-05-01T09:00:00+02:00",
                      "sys":45678901,"tilde":"/home/u","uptime":3600,"urVersionMax":3})"),
          withIds(R"([{"id":"default","label":"Default Folder","filesystemType":"basic","path":"/home/u/Sync",
                       "type":"sendreceive","devices":[{"deviceID":"$ME","introducedBy":"","encryptionPassword":""}],
                       "rescanIntervalS":3600,"fsWatcherEnabled":true,"paused":false},
                      {"id":"tallybook-0b6f1c9e","label":"Tallybook","filesystemType":"basic",
                       "path":"/home/u/Sync/Tallybook","type":"sendreceive",
                       "devices":[{"deviceID":"$ME","introducedBy":"","encryptionPassword":""},
                                  {"deviceID":"$PHONE","introducedBy":"","encryptionPassword":""},
                                  {"deviceID":"$LAPTOP","introducedBy":"","encryptionPassword":""}],
                       "rescanIntervalS":3600,"paused":false}])"),
          withIds(R"([{"deviceID":"$ME","name":"desk","addresses":["dynamic"],"compression":"metadata",
                       "introducer":false,"paused":false,"autoAcceptFolders":false},
                      {"deviceID":"$PHONE","name":"Phone","addresses":["dynamic"],"paused":false},
                      {"deviceID":"$LAPTOP","name":"Laptop","addresses":["tcp://192.0.2.4:22000"],"paused":false}])"),
          withIds(R"({"$ME":{"lastSeen":"1970-01-01T01:00:00+01:00","lastConnectionDurationS":0},
                      "$PHONE":{"lastSeen":"2024-05-01T08:59:00+02:00","lastConnectionDurationS":812.5},
                      "$LAPTOP":{"lastSeen":"2024-04-28T18:30:00+02:00","lastConnectionDurationS":0}})"),
          withIds(R"({"connections":{
                        "$PHONE":{"address":"192.0.2.9:22000","at":"2024-05-01T09:00:00+02:00","clientVersion":"v1.27.0",
                                  "connected":true,"inBytesTotal":1024,"outBytesTotal":2048,"paused":false,"type":"tcp-client"},
                        "$LAPTOP":{"address":"","at":"0001-01-01T00:00:00Z","clientVersion":"","connected":false,
                                   "inBytesTotal":0,"outBytesTotal":0,"paused":false,"type":""}},
                      "total":{"at":"2024-05-01T09:00:00+02:00","inBytesTotal":1024,"outBytesTotal":2048}})")};
}

TEST(SyncthingRestTest, ReadsTheFoldersAndTheirOtherDevices) {
  const SyncthingStatus status = readSyncthingStatus(syncthingAnswers());
  // This device is left out of each folder's list, so the default folder has none. The phone is
  // connected and the laptop is not, per the connections answer, and lastSeen is copied as text.
  EXPECT_EQ(status, (SyncthingStatus{kMe,
                                     {{"default", "Default Folder", "/home/u/Sync", {}},
                                      {"tallybook-0b6f1c9e",
                                       "Tallybook",
                                       "/home/u/Sync/Tallybook",
                                       {{kPhone, "Phone", true, "2024-05-01T08:59:00+02:00"},
                                        {kLaptop, "Laptop", false, "2024-04-28T18:30:00+02:00"}}}}}));
}

TEST(SyncthingRestTest, ReadsWhatThereIsOfAnswersOfAnotherShape) {
  struct Case {
    const char* what;
    SyncthingAnswer answer;
    std::string body;
    SyncthingStatus expected;
  };
  // Only the system status gives the own id, which is empty when that answer is empty, truncated
  // or not a string. A folder list that is not an array gives no folders, and each non-object item
  // gives an empty folder in its place. Wrongly typed members are left blank, and a device entry
  // without an id is still listed with blank fields.
  const Case cases[] = {
      {"no answer at all", kSystemStatus, "", {"", {}}},
      {"an HTML error page", kConfigFolders, "<html>502 Bad Gateway</html>", {kMe, {}}},
      {"folders as an object", kConfigFolders, R"({"f":{"id":"f"}})", {kMe, {}}},
      {"a folder of another type", kConfigFolders, R"([1, null, "f", {"id":"f"}])",
       {kMe, {{}, {}, {}, {"f", "", "", {}}}}},
      {"members of the wrong types", kConfigFolders,
       withIds(R"([{"id":7,"label":["a"],"path":{"p":1},"devices":{"deviceID":"$PHONE"}}])"), {kMe, {{}}}},
      {"a member without an id", kConfigFolders, withIds(R"([{"id":"f","devices":[{"deviceID":"$PHONE"},{"name":"x"}]}])"),
       {kMe, {{"f", "", "", {{kPhone, "Phone", true, "2024-05-01T08:59:00+02:00"}, {"", "", false, ""}}}}}},
      {"a truncated status", kSystemStatus, withIds(R"({"myID":"$ME")"), {"", {}}},
      {"an id of another type", kSystemStatus, R"({"myID":42})", {"", {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto answers = syncthingAnswers();
    answers[c.answer] = c.body;
    SyncthingStatus status = readSyncthingStatus(answers);
    if (c.answer == kSystemStatus) status.folders.clear();  // only its own id is of interest
    EXPECT_EQ(status, c.expected);
  }

  // What is known of the other devices, each answer missing or odd in turn.
  auto answers = syncthingAnswers();
  // One folder shared with the phone alone, so each odd answer below should blank only the field
  // it feeds.
  answers[kConfigFolders] = withIds(R"([{"id":"f","devices":[{"deviceID":"$PHONE"}]}])");
  const std::pair<SyncthingAnswer, std::string> odd[] = {
      {kConfigDevices, "null"}, {kConfigDevices, withIds(R"([{"deviceID":"$PHONE","name":null}])")},
      {kDeviceStats, "[]"}, {kDeviceStats, withIds(R"({"$PHONE":{"lastSeen":1714546740}})")},
      {kConnections, withIds(R"({"$PHONE":{"connected":true}})")},
      {kConnections, withIds(R"({"connections":{"$PHONE":{"connected":0}}})")},
      {kConnections, withIds(R"({"connections":{"$PHONE":{}}})")},
  };
  for (const auto& [answer, body] : odd) {
    SCOPED_TRACE(body);
    auto changed = answers;
    changed[answer] = body;
    // The device config feeds the name, the stats feed the last-seen time and connections the
    // connected flag. A bad answer leaves its own field empty or false while the others keep their
    // values.
    const SyncthingDevice expected{kPhone, answer == kConfigDevices ? "" : "Phone", answer != kConnections,
                                   answer == kDeviceStats ? "" : "2024-05-01T08:59:00+02:00"};
    EXPECT_EQ(readSyncthingStatus(changed).folders, (std::vector{SyncthingFolder{"f", "", "", {expected}}}));
  }
  // Truthy as in JavaScript, the way the page reads it.
  answers[kConnections] = withIds(R"({"connections":{"$PHONE":{"connected":"yes"}}})");
  // A non-empty string counts as connected.
  EXPECT_TRUE(readSyncthingStatus(answers).folders[0].devices[0].connected);
}

TEST(SyncthingRestTest, NamesTheFolderAfterTheBudget) {
  // A budget id gives its own first eight hex digits. For the empty and path-like budgets the
  // second argument is used instead, as eight zero-padded lowercase hex digits.
  EXPECT_EQ(syncthingFolderId("0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d", 7), "tallybook-0b6f1c9e");
  EXPECT_EQ(syncthingFolderId("", 0xbeef), "tallybook-0000beef");
  EXPECT_EQ(syncthingFolderId("../../etc", 0xffffffff), "tallybook-ffffffff");
}

TEST(SyncthingRestTest, WritesTheFolderSharedWithEveryKnownDevice) {
  // The folder is shared with every device in the device-config answer, this one included and in
  // that order, and is always sendreceive.
  const std::string body = syncthingFolderConfig("tallybook-0b6f1c9e", "Tallybook", "/home/u/Sync/Tallybook",
                                                 syncthingAnswers()[kConfigDevices]);
  EXPECT_EQ(body, withIds(R"({"id":"tallybook-0b6f1c9e","label":"Tallybook","path":"/home/u/Sync/Tallybook",)"
                          R"("type":"sendreceive","devices":[{"deviceID":"$ME"},{"deviceID":"$PHONE"},{"deviceID":"$LAPTOP"}]})"));
  // A device list that is not JSON gives none. An entry without a string deviceID, or one that is
  // not an object, still gives an entry with an empty id.
  EXPECT_EQ(syncthingFolderConfig("i", "l", "p", "not json"),
            R"({"id":"i","label":"l","path":"p","type":"sendreceive","devices":[]})");
  EXPECT_EQ(syncthingFolderConfig("i", "l", "p", R"([{"deviceID":5},{"name":"x"},"y"])"),
            R"({"id":"i","label":"l","path":"p","type":"sendreceive","devices":[{"deviceID":""},{"deviceID":""},{"deviceID":""}]})");
}

TEST(SyncthingRestTest, HostileTextsStayInsideTheirStrings) {
  // Each would add a member or end the document if it were written unescaped.
  const std::string hostile[] = {
      R"(x","type":"receiveonly)",
      R"(x"},{"deviceID":"EVIL)",
      "C:\\Users\\u\\\"Sync\"",
      "line\nbreak\r\tand\x01\x1f",
      std::string("nul\0after", 9),
      "bad \xC0\xAF utf-8 \xFF",
      "été \xF0\x9F\x98\x80",
  };
  for (const std::string& text : hostile) {
    SCOPED_TRACE(text);
    // The device id is first put into valid JSON, so the config builder must escape it again on
    // the way out.
    const std::string devices = R"([{"deviceID":)" + jsonString(text) + "}]";
    // Parsing the result back must show exactly five members, proving no hostile text added one or
    // closed the document.
    const auto body = readJson(syncthingFolderConfig(text, text, text, devices));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->members().size(), 5u);
    // Each text must equal jsonString's own encoding read back, so invalid UTF-8 must be replaced
    // the same way in both.
    for (const char* name : {"id", "label", "path"}) EXPECT_EQ((*body)[name].text(), readJson(jsonString(text))->text());
    EXPECT_EQ((*body)["type"].text(), "sendreceive");
    ASSERT_EQ((*body)["devices"].items().size(), 1u);
    EXPECT_EQ((*body)["devices"].items()[0]["deviceID"].text(), readJson(jsonString(text))->text());
  }
}

}  // namespace
}  // namespace tallybook
