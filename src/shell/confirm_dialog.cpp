/*
 * Replaces WebKit's dialog for confirm() with a GTK dialog whose title and buttons are the app's
 * own. onScriptDialog takes only confirm dialogs, holds a reference to the script dialog and shows
 * a modal question over the view's window. onResponse reports whether OK was chosen, closes the
 * script dialog, drops the reference and destroys the GTK dialog.
 */
#include "confirm_dialog.hpp"

namespace tallybook {
namespace {

void onResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* scriptDialog = static_cast<WebKitScriptDialog*>(data);
  // Any response other than OK, including closing the window, answers the page's confirm() with
  // false.
  webkit_script_dialog_confirm_set_confirmed(scriptDialog, response == GTK_RESPONSE_OK);
  webkit_script_dialog_close(scriptDialog);
  // Releases the reference taken when the dialog was shown.
  webkit_script_dialog_unref(scriptDialog);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* scriptDialog, gpointer) {
  // FALSE leaves alerts, prompts and other dialogs to WebKit's default handling.
  if (webkit_script_dialog_get_dialog_type(scriptDialog) != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // A view not yet placed in a window has a toplevel that is not a GtkWindow, and the dialog is
  // then shown without a parent.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(scriptDialog));
  // WebKit's own dialog would be titled "JavaScript - <origin>".
  gtk_window_set_title(GTK_WINDOW(dialog), "Tallybook");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Annuler", GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // The reference keeps the script dialog alive after this handler returns, until the user
  // answers.
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), webkit_script_dialog_ref(scriptDialog));
  gtk_widget_show(dialog);
  // TRUE tells WebKit the dialog is handled here, so it shows none of its own.
  return TRUE;
}

}  // namespace

void useNativeConfirmDialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), nullptr);
}

}  // namespace tallybook
