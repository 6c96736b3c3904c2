#include "download_name.hpp"

#include <algorithm>

namespace tallybook {
namespace {

constexpr std::size_t kMaxNameBytes = 255;  // what Linux file systems allow
constexpr std::size_t kLongestCharacter = 4;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of `s` within `bytes`, not cutting a character in two.
std::string_view utf8Prefix(std::string_view s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  for (std::size_t k = 1; k < kLongestCharacter && bytes > 0 && isContinuationByte(s[bytes]); ++k) --bytes;
  return s.substr(0, bytes);
}

// "stem (n).ext", the stem shortened so that the name fits the file system.
std::string numberedName(std::string_view name, int n) {
  const std::string suffix = n ? " (" + std::to_string(n) + ")" : "";
  const std::size_t dot = name.rfind('.');
  std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  std::string_view extension = name.substr(stem.size());
  // An extension that leaves no room for a character of the stem is not one.
  if (extension.size() + suffix.size() + kLongestCharacter > kMaxNameBytes) {
    stem = name;
    extension = {};
  }
  return std::string(utf8Prefix(stem, kMaxNameBytes - suffix.size() - extension.size())) + suffix +
         std::string(extension);
}

}  // namespace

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
  std::filesystem::path candidate = folder / numberedName(name, 0);
  for (int n = 1; taken(candidate); ++n) candidate = folder / numberedName(name, n);
  return candidate;
}

}  // namespace tallybook
