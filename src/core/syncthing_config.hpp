#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallybook {

// What the host needs from the user's Syncthing configuration to reach its
// REST API on this machine.
struct SyncthingGui {
  std::string apiKey;
  // "http://127.0.0.1:8384": always the loopback address, whatever the GUI
  // listens on.
  std::string url;
};

// Where Syncthing keeps its configuration, in the order it looks: the state
// folder (1.27 and later), then the config folder. Empty XDG values mean
// their defaults under `home`.
std::vector<std::string> syncthingConfigPaths(const std::string& home, const std::string& xdgState,
                                              const std::string& xdgConfig);

// Far more than a configuration with hundreds of folders and devices holds.
inline constexpr std::size_t kMaxSyncthingConfigSize = 4u << 20;

// The text of the first of `paths` that is a regular file of at most
// kMaxSyncthingConfigSize, or nullopt. Never waits on a pipe or a device in
// a file's place; still, call it off the main thread, as a disk may be slow.
std::optional<std::string> readSyncthingConfig(const std::vector<std::string>& paths);

// The `<gui>` element's address and API key, read strictly: nullopt when
// either is missing or odd, or when the GUI does not listen on this machine
// over TCP.
std::optional<SyncthingGui> readSyncthingGui(std::string_view configXml);

}  // namespace tallybook
