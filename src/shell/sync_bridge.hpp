#pragma once

#include "sync_folder.hpp"

#include <webkit2/webkit2.h>

#include <memory>

namespace tallybook {

// The page's `tallybookSync` messages: the update files of one chosen sync
// folder, its changes, and the local Syncthing. Nothing broader, so a page
// that went wrong can still touch no other file of the user's.
void useSyncBridge(WebKitWebView* view);

// The folder `view`'s page opened, or null: the scheme handler serves its
// files on the origin's sync route.
std::shared_ptr<const SyncFolder> syncFolderOf(WebKitWebView* view);

}  // namespace tallybook
