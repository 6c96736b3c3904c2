#pragma once

#include <string>
#include <string_view>

namespace tallybook {

// Replaces every ill-formed UTF-8 sequence by U+FFFD, one per maximal
// invalid subpart, as browsers decode.
std::string toValidUtf8(std::string_view bytes);

}  // namespace tallybook
