#pragma once

#include "asset_bundle.hpp"
#include "host_config.hpp"

#include <cstdint>
#include <span>

namespace tallybook {

struct WindowIcon {
  int width;
  int height;
  std::span<const std::uint8_t> rgba;  // 8-bit RGBA rows, no padding
};

// Everything the shell needs, all of it compiled into the executable.
struct AppContext {
  const HostConfig& config;
  const AssetBundle& bundle;
  WindowIcon icon;
};

}  // namespace tallybook
