// Any answers from what claims to be Syncthing: every text read is
// well-formed UTF-8, this device is never among the others, and the folder
// written for Syncthing reads back as the same texts and devices, whatever
// they held.
#include "fields.hpp"
#include "json.hpp"
#include "syncthing_rest.hpp"
#include "utf8.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

using namespace tallybook;

namespace {

// Aborts, which the fuzzer reports as a crash, whenever repairing the text would change it, so
// only text that is already valid UTF-8 passes.
void wellFormed(std::string_view text) {
  if (toValidUtf8(text) != text) std::abort();
}

// Walks the whole tree. text(), items() and members() give empty results for the wrong kind of
// value, so each node checks only what it holds.
void wellFormed(const JsonValue& value) {
  wellFormed(value.text());
  for (const JsonValue& item : value.items()) wellFormed(item);
  for (const auto& [name, member] : value.members()) {
    wellFormed(name);
    wellFormed(member);
  }
}

}  // namespace

// fuzz::take cuts the input into the Syncthing answers, a label and a path, and whatever is left
// is the devices text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::array<std::string, kSyncthingAnswers> answers;
  for (std::string& answer : answers) answer = fuzz::take(input);
  const std::string_view label = fuzz::take(input);
  const std::string_view path = fuzz::take(input);
  const std::string_view devices = input;

  if (const auto value = readJson(devices)) wellFormed(*value);

  const SyncthingStatus status = readSyncthingStatus(answers);
  wellFormed(status.myId);
  for (const SyncthingFolder& folder : status.folders) {
    for (std::string_view text : {folder.id, folder.label, folder.path}) wellFormed(text);
    for (const SyncthingDevice& device : folder.devices) {
      // A device whose id equals this device's own id must have been dropped by
      // readSyncthingStatus.
      if (device.id == status.myId) std::abort();
      for (std::string_view text : {device.id, device.name, device.lastSeen}) wellFormed(text);
    }
  }

  const std::string id = syncthingFolderId(label, 0);
  // For index 0, the id must be "tallybook-" followed by exactly eight more bytes, whatever the
  // label held.
  if (!id.starts_with("tallybook-") || id.size() != 18) std::abort();
  const auto config = readJson(syncthingFolderConfig(id, label, path, devices));
  if (!config || config->members().size() != 5) std::abort();
  if ((*config)["id"].text() != id || (*config)["label"].text() != toValidUtf8(label) ||
      (*config)["path"].text() != toValidUtf8(path) || (*config)["type"].text() != "sendreceive")
    std::abort();
  const auto known = readJson(devices);
  const auto& written = (*config)["devices"].items();
  // Devices text that is not a JSON array gives no items, so the folder must then list no devices.
  const std::size_t count = known ? known->items().size() : 0;
  if (written.size() != count) std::abort();
  for (std::size_t i = 0; i < count; ++i) {
    if (written[i]["deviceID"].text() != known->items()[i]["deviceID"].text()) std::abort();
  }
  return 0;
}
