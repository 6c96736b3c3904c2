// Helpers for the sync targets, whose inputs are several fields and whose
// folder sits alone in a parent so that an escape would show as a sibling.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// The next field: a length byte, then that many bytes.
inline std::string_view take(std::string_view& input) {
  if (input.empty()) return {};
  const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
  const std::string_view field = input.substr(1, length);
  input.remove_prefix(1 + length);
  return field;
}

// A fresh folder under /tmp, made once per process; `pattern` ends in XXXXXX.
inline std::filesystem::path freshFolder(std::string pattern) {
  return std::filesystem::path(mkdtemp(pattern.data()));
}

}  // namespace fuzz
