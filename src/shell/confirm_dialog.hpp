#pragma once

#include <webkit2/webkit2.h>

namespace tallybook {

// Shows the page's confirm() as a native modal dialog over its window;
// other script dialogs keep WebKit's own.
void useNativeConfirmDialogs(WebKitWebView* view);

}  // namespace tallybook
