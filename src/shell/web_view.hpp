#pragma once

#include "app_context.hpp"

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tallybook {

// Where the page's data lives: a folder named for the application.
std::string dataDirectory(std::string_view identifier);

// The one web context of the app: the page's data in a folder named for the
// application, the private scheme, and downloads.
WebKitWebContext* createWebContext(const AppContext& context);

// A view that stays on the page's origin. `automated` views are driven by
// WebDriver, which answers script dialogs itself.
WebKitWebView* createWebView(WebKitWebContext* context, bool automated);

// Points a view at the entry document.
void loadStartPage(WebKitWebView* view);

}  // namespace tallybook
