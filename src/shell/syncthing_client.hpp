#pragma once

#include "script_reply.hpp"

#include <string>

namespace tallybook {

// The user's own Syncthing, through its REST API on this machine, with the
// API key from its configuration. Never blocks: each call answers later.

// `{running, installed, myId, guiUrl, folders: [{id, label, path, devices:
// [{id, name, connected, lastSeen}]}]}`, or `{running: false, installed}`.
void syncthingStatus(ScriptReply reply);

// Adds `folder` to Syncthing, shared with every device it knows: `{id}`. The
// id comes from the budget's, so every device adds the same folder.
void syncthingShare(ScriptReply reply, const std::string& folder, const std::string& label, const std::string& budget);

// Opens Syncthing's own interface in the user's browser.
void syncthingOpen(ScriptReply reply);

}  // namespace tallybook
