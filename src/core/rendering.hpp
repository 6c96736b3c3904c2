#pragma once

#include <filesystem>

namespace tallybook {

// Whether WebKit should rasterise on the CPU rather than through GL. With no
// GPU render node, GL is Mesa's software rasteriser (llvmpipe): its threads
// take the cores from the page while a frame waits for them, and a keystroke
// in the history took three times as long to its painted frame as with
// Skia's own CPU rasteriser.
bool paintsOnCpu(const std::filesystem::path& devices = "/dev/dri");

}  // namespace tallybook
