/*
 * Replaces WebKit's file picker with a GtkFileChooserNative. onRunFileChooser builds the chooser
 * over the view's window, copies the page's multiple-selection flag and filters, and returns TRUE
 * so WebKit shows nothing of its own. The chooser and an extra reference to the request stay alive
 * until onResponse runs. It hands the chosen paths back, or cancels the request, then drops both
 * references.
 */
#include "file_chooser.hpp"

#include <vector>

namespace tallybook {
namespace {

void onResponse(GtkNativeDialog* chooser, gint response, gpointer data) {
  // The references onRunFileChooser left to the answer.
  g_autoptr(WebKitFileChooserRequest) request = WEBKIT_FILE_CHOOSER_REQUEST(data);
  // Takes over the reference that gtk_file_chooser_native_new returned.
  g_autoptr(GtkNativeDialog) dialog = chooser;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    std::vector<const gchar*> paths;
    // The paths borrow the list's strings, so select_files must run before the list is freed.
    for (GSList* file = files; file; file = file->next) paths.push_back(static_cast<const gchar*>(file->data));
    // WebKit expects the array to end with a null pointer.
    paths.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, paths.data());
    g_slist_free_full(files, g_free);
  } else {
    webkit_file_chooser_request_cancel(request);
  }
}

gboolean onRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Ouvrir un fichier", GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Ouvrir", "_Annuler");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                       webkit_file_chooser_request_get_select_multiple(request));
  offerFilters(GTK_FILE_CHOOSER(chooser), webkit_file_chooser_request_get_mime_types_filter(request));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // The signal returns before the user answers, so the request is kept alive for onResponse.
  g_signal_connect(chooser, "response", G_CALLBACK(onResponse), g_object_ref(request));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  return TRUE;
}

}  // namespace

void offerFilters(GtkFileChooser* chooser, GtkFileFilter* pageTypes) {
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "Tous les fichiers");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  if (pageTypes) {
    // A filter without a name would show as a blank entry in the chooser's list.
    if (!gtk_file_filter_get_name(pageTypes)) gtk_file_filter_set_name(pageTypes, "Fichiers attendus");
    gtk_file_chooser_add_filter(chooser, pageTypes);
  }
  // "all" is chosen last, so the chooser opens showing every file even when the page's filter was
  // added.
  gtk_file_chooser_set_filter(chooser, all);
}

void useNativeFileChooser(WebKitWebView* view) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(onRunFileChooser), nullptr);
}

}  // namespace tallybook
