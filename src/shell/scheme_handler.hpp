#pragma once

#include "asset_bundle.hpp"

#include <webkit2/webkit2.h>

namespace tallybook {

// Serves the bundle on the page's private origin, which is secure (so the
// page gets IndexedDB and crypto) and allowed to make CORS requests.
void registerSchemeHandler(WebKitWebContext* context, const AssetBundle& bundle);

}  // namespace tallybook
