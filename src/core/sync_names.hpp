#pragma once

#include <string_view>

namespace tallybook {

// The sync folder's layout is `<budget>/<device>/<sequence>.update`. These are
// the only names the page may use in it, so that no request can reach a file
// elsewhere: no separators, no dots, nothing hidden.

// A budget or device folder: a lowercase UUID.
bool isSyncId(std::string_view name);

// An update file: 1 to 15 digits, then ".update".
bool isUpdateName(std::string_view name);

// A write's temporary beside an update file: `.<update name>.tmp-<12 hex digits>`.
bool isTemporaryName(std::string_view name);

}  // namespace tallybook
