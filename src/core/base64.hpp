#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallybook {

// Standard base64 with padding, how the page and the host hand each other
// file contents.
std::string encodeBase64(std::string_view bytes);

// nullopt for anything an encoder would not have written: a length that is
// not a multiple of 4, a character outside the alphabet, padding before the
// end, or stray bits in the last group.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace tallybook
