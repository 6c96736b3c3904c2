#pragma once

#include "host_config.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tallybook {

// Lets WebKitWebDriver drive the app: each session gets its own window
// "main", and the app stays alive between sessions.
void acceptAutomation(GtkApplication* app, WebKitWebContext* web, const HostConfig& config);

}  // namespace tallybook
