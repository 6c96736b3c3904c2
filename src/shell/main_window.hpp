#pragma once

#include "host_config.hpp"
#include "page_policy.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tallybook {

// The window "main" around a view: its page area starts at the configured
// size, and its actions back the File, Edit, View and Window menus. The page
// closes it only where the policy allows.
GtkWindow* createMainWindow(GtkApplication* app, WebKitWebView* view, const WindowConfig& config,
                            const PagePolicy& policy);

// Closes the window once its page has written its last change (or after a
// short time limit).
void closeMainWindow(GtkWindow* window);

}  // namespace tallybook
