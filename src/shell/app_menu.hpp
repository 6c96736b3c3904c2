#pragma once

#include "host_config.hpp"

#include <gtk/gtk.h>

namespace tallybook {

// The menu bar, its shortcuts and the application-wide actions (About, Quit).
void installMenuBar(GtkApplication* app, const HostConfig& config);

}  // namespace tallybook
