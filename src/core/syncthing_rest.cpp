/*
 * Turns the bodies of Syncthing's REST answers into the status the page shows, and builds the
 * folder id and request body the host sends back. readSyncthingStatus reads each answer into a
 * JsonValue, with unreadable text becoming null. It then walks the configured folders and, for
 * each device sharing a folder other than this one, joins that device's name, connection state and
 * last-seen time by its id.
 */
#include "syncthing_rest.hpp"

#include "json.hpp"
#include "sync_names.hpp"

#include <cstdio>

namespace tallybook {
namespace {

// An answer that is not JSON reads as null: every member of it is missing.
JsonValue read(std::string_view answer) { return readJson(answer).value_or(JsonValue()); }

SyncthingDevice device(const std::string& id, const JsonValue& known, const JsonValue& stats,
                       const JsonValue& connections) {
  // The stats and connections values are objects keyed by device id, so a device absent from
  // either reads as not connected and never seen.
  SyncthingDevice result{id, "", connections[id]["connected"].truthy(), stats[id]["lastSeen"].text()};
  // Syncthing lists each device once; should an id come twice, the last entry names it.
  for (const JsonValue& entry : known.items()) {
    if (entry["deviceID"].text() == id) result.name = entry["name"].text();
  }
  return result;
}

}  // namespace

SyncthingStatus readSyncthingStatus(const std::array<std::string, kSyncthingAnswers>& answers) {
  const JsonValue folders = read(answers[kConfigFolders]);
  const JsonValue known = read(answers[kConfigDevices]);
  const JsonValue stats = read(answers[kDeviceStats]);
  const JsonValue connections = read(answers[kConnections]);
  SyncthingStatus status{read(answers[kSystemStatus])["myID"].text(), {}};
  for (const JsonValue& folder : folders.items()) {
    SyncthingFolder& entry = status.folders.emplace_back();
    entry.id = folder["id"].text();
    entry.label = folder["label"].text();
    entry.path = folder["path"].text();
    for (const JsonValue& member : folder["devices"].items()) {
      const std::string& id = member["deviceID"].text();
      // This device appears among each folder's members; it is left out of `devices`.
      if (id == status.myId) continue;
      // The connections answer nests the per-device entries under its own "connections" member.
      entry.devices.push_back(device(id, known, stats, connections["connections"]));
    }
  }
  return status;
}

std::string syncthingFolderId(std::string_view budget, std::uint32_t random) {
  // An id that passes isSyncId gives the same folder id on every device; any other id uses
  // `random`, as 8 lowercase hex digits: 255 gives "tallybook-000000ff".
  if (isSyncId(budget)) return "tallybook-" + std::string(budget.substr(0, 8));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", random);
  return std::string("tallybook-") + hex;
}

std::string syncthingFolderConfig(std::string_view id, std::string_view label, std::string_view path,
                                  std::string_view devicesAnswer) {
  const JsonValue known = read(devicesAnswer);
  std::string devices;
  for (const JsonValue& device : known.items()) {
    // Commas go only between entries; an answer with no devices gives "devices":[].
    if (!devices.empty()) devices += ',';
    // Only each device's id is copied, escaped through jsonString.
    devices += "{\"deviceID\":" + jsonString(device["deviceID"].text()) + "}";
  }
  return "{\"id\":" + jsonString(id) + ",\"label\":" + jsonString(label) + ",\"path\":" + jsonString(path) +
         ",\"type\":\"sendreceive\",\"devices\":[" + devices + "]}";
}

}  // namespace tallybook
