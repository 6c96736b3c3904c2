#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tallybook {

// Answers the page's file inputs with a native chooser that shows every
// file, so that a statement saved as .txt or a backup without .json can
// still be chosen; the types the page asks for stay offered as a filter.
void useNativeFileChooser(WebKitWebView* view);

// Every file first and chosen, then the page's types when it has any.
void offerFilters(GtkFileChooser* chooser, GtkFileFilter* pageTypes);

}  // namespace tallybook
