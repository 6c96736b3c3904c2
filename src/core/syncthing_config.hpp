#pragma once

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

// The `<gui>` element's address and API key, read strictly: nullopt when
// either is missing or odd, or when the GUI does not listen on this machine
// over TCP.
std::optional<SyncthingGui> readSyncthingGui(std::string_view configXml);

}  // namespace tallybook
