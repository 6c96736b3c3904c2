#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallybook {

// What the host reads from and writes to Syncthing's REST API, as text: the
// shell carries it over HTTP, nothing here knows how.

// The answers whose parts make the status, in the order `readSyncthingStatus` takes them.
enum SyncthingAnswer { kSystemStatus, kConfigFolders, kConfigDevices, kDeviceStats, kConnections, kSyncthingAnswers };
inline constexpr std::array<const char*, kSyncthingAnswers> kSyncthingStatusPaths = {
    "/rest/system/status", "/rest/config/folders", "/rest/config/devices", "/rest/stats/device",
    "/rest/system/connections"};

// Another device a folder is shared with, as the page shows it.
struct SyncthingDevice {
  std::string id;
  std::string name;
  bool connected = false;
  std::string lastSeen;

  bool operator==(const SyncthingDevice&) const = default;
};

struct SyncthingFolder {
  std::string id;
  std::string label;
  std::string path;
  std::vector<SyncthingDevice> devices;  // without this device

  bool operator==(const SyncthingFolder&) const = default;
};

struct SyncthingStatus {
  std::string myId;
  std::vector<SyncthingFolder> folders;

  bool operator==(const SyncthingStatus&) const = default;
};

// The five answers' bodies, read leniently: an answer that is not JSON, a
// missing member or one of another type reads as empty (a text ""), never as
// a failure, since the page shows what there is.
SyncthingStatus readSyncthingStatus(const std::array<std::string, kSyncthingAnswers>& answers);

// The folder id every device of a budget agrees on: "tallybook-" and the
// budget's first 8 characters; `random` stands in for a budget that is not a
// sync id.
std::string syncthingFolderId(std::string_view budget, std::uint32_t random);

// The body that adds a folder (POST /rest/config/folders): send and receive,
// shared with every device of `devicesAnswer` (the body of GET /rest/config/devices).
std::string syncthingFolderConfig(std::string_view id, std::string_view label, std::string_view path,
                                  std::string_view devicesAnswer);

}  // namespace tallybook
