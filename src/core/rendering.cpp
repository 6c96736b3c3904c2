/*
 * Reports CPU painting when the device folder holds no entry whose name starts with renderD.
 */
#include "rendering.hpp"

#include <string_view>
#include <system_error>

namespace tallybook {

bool paintsOnCpu(const std::filesystem::path& devices) {
  std::error_code error;
  // A folder that is missing or cannot be read stops the loop with an error, which counts as no
  // render node and so gives true.
  for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end; it.increment(error)) {
    if (std::string_view(it->path().filename().native()).starts_with("renderD")) return false;
  }
  return true;
}

}  // namespace tallybook
