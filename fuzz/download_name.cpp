// Any suggested name: a plain, visible name directly inside the folder, and a
// numbered variant that is free and fits the file system.
#include "download_name.hpp"
#include "utf8.hpp"

#include <cstdlib>
#include <set>
#include <string_view>

using namespace tallybook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = safeDownloadName({reinterpret_cast<const char*>(data), size});
  if (name.empty() || name.starts_with('.') || name.find('/') != std::string::npos) std::abort();
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
  }

  const std::filesystem::path folder = "/home/u/Downloads";
  // The input's length decides how many numbered variants are taken already.
  std::set<std::filesystem::path> existing;
  for (std::size_t i = 0; i <= size % 8; ++i) existing.insert(freeDownloadPath(folder, name, [&](const auto& p) { return existing.contains(p); }));
  const std::filesystem::path chosen = freeDownloadPath(folder, name, [&](const auto& p) { return existing.contains(p); });
  if (existing.contains(chosen) || chosen.parent_path() != folder) std::abort();
  // Always a name the file system takes, never cut inside a character.
  const std::string file = chosen.filename();
  if (file.empty() || file.size() > 255 || file.starts_with('.')) std::abort();
  if (toValidUtf8(name) == name && toValidUtf8(file) != file) std::abort();
  return 0;
}
