#pragma once

#include <webkit2/webkit2.h>

namespace tallybook {

// Saves every download of the page in the user's download folder, numbering
// the name when it is taken, and tells the user when one fails.
void saveDownloadsToDownloadFolder(WebKitWebContext* context);

}  // namespace tallybook
