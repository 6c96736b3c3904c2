#pragma once

#include "host_config.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tallybook {

// The window "main" around a view: its page area starts at the configured
// size, and its actions back the File, Edit, View and Window menus.
GtkWindow* createMainWindow(GtkApplication* app, WebKitWebView* view, const WindowConfig& config);

}  // namespace tallybook
