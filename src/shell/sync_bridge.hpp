#pragma once

#include <webkit2/webkit2.h>

namespace tallybook {

// The page's `tallybookSync` messages: the update files of one chosen sync
// folder, its changes, and the local Syncthing. Nothing broader, so a page
// that went wrong can still touch no other file of the user's.
void useSyncBridge(WebKitWebView* view);

}  // namespace tallybook
