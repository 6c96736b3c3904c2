#pragma once

#include "sync_folder.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace tallybook {

// The folders the views of `context` may sync in: the default one and those
// the user chose, recorded in `dataFolder`. Before any view's bridge.
void keepSyncApprovals(WebKitWebContext* context, const std::string& dataFolder);

// The page's `tallybookSync` messages: the update files of one chosen sync
// folder, its changes, and the local Syncthing. Nothing broader, so a page
// that went wrong can still touch no other file of the user's.
void useSyncBridge(WebKitWebView* view);

// The folder `view`'s page opened, or null: the scheme handler serves its
// files on the origin's sync route.
std::shared_ptr<const SyncFolder> syncFolderOf(WebKitWebView* view);

}  // namespace tallybook
