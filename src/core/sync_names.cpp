/*
 * Checks names against the sync folder's layout character by character, with no locale or library
 * parsing. The checks cover UUIDs with dashes in fixed places, digit sequences before .update, and
 * dot-prefixed temporaries with a 12-hex-digit suffix.
 */
#include "sync_names.hpp"

namespace tallybook {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

bool isSyncId(std::string_view name) {
  if (name.size() != 36) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Dashes at 8, 13, 18 and 23 give the 8-4-4-4-12 shape; uppercase hex digits are refused.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? name[i] != '-' : !isLowerHex(name[i])) return false;
  }
  return true;
}

bool isUpdateName(std::string_view name) {
  constexpr std::string_view suffix = ".update";
  if (!name.ends_with(suffix)) return false;
  const std::string_view sequence = name.substr(0, name.size() - suffix.size());
  // Leading zeros are accepted, so 007.update passes, while a bare .update or 16 digits do not.
  if (sequence.empty() || sequence.size() > 15) return false;
  for (const char c : sequence) {
    if (!isDigit(c)) return false;
  }
  return true;
}

bool isTemporaryName(std::string_view name) {
  constexpr std::string_view marker = ".tmp-";
  const std::size_t at = name.rfind(marker);
  // rfind finds the last marker, and the part between the leading dot and it must be an update
  // name. For .12.update.tmp-0123456789ab that part is 12.update.
  if (!name.starts_with('.') || at == std::string_view::npos || !isUpdateName(name.substr(1, at - 1))) return false;
  const std::string_view suffix = name.substr(at + marker.size());
  // Exactly 12 characters, the length temporaryName generates.
  if (suffix.size() != 12) return false;
  for (const char c : suffix) {
    if (!isLowerHex(c)) return false;
  }
  return true;
}

}  // namespace tallybook
