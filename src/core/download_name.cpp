#include "download_name.hpp"

#include <algorithm>

namespace tallybook {

std::string safeDownloadName(std::string_view suggested) {
  std::string printable;
  std::copy_if(suggested.begin(), suggested.end(), std::back_inserter(printable),
               [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; });
  std::string_view base = printable;
  base.remove_prefix(std::min(base.find_last_of('/') + 1, base.size()));
  base.remove_prefix(std::min(base.find_first_not_of('.'), base.size()));
  return base.empty() ? "download" : std::string(base);
}

std::filesystem::path freeDownloadPath(const std::filesystem::path& folder, const std::string& name,
                                       const std::function<bool(const std::filesystem::path&)>& taken) {
  std::filesystem::path candidate = folder / name;
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = name.substr(stem.size());
  for (int n = 1; taken(candidate); ++n) {
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
  }
  return candidate;
}

}  // namespace tallybook
