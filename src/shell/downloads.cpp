/*
 * Sends each download the page starts to the user's download folder and reports failed ones. On
 * download-started, overwriting is turned off and two handlers are attached to the download.
 * decideDestination picks the folder, cleans the suggested name and asks freeDownloadPath for a
 * path that nothing occupies yet. onFailed ignores the user's own cancel. For any other failure it
 * shows a French error dialog over the view's window, naming the file from the destination that
 * was already set.
 */
#include "downloads.hpp"

#include "download_name.hpp"

#include <filesystem>
#include <string>

namespace tallybook {
namespace {

// The order is the XDG download folder, then ~/Downloads if it is a directory, then the working
// directory. The error_code overloads keep a filesystem error from throwing inside a signal
// handler.
std::filesystem::path downloadFolder() {
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return xdg;
  std::error_code error;
  const std::filesystem::path home = std::filesystem::path(g_get_home_dir()) / "Downloads";
  if (std::filesystem::is_directory(home, error)) return home;
  return std::filesystem::current_path(error);
}

gboolean decideDestination(WebKitDownload* download, gchar* suggestedName, gpointer) {
  const std::filesystem::path path = freeDownloadPath(downloadFolder(), safeDownloadName(suggestedName),
                                                      [](const std::filesystem::path& p) {
                                                        std::error_code error;
                                                        return std::filesystem::exists(std::filesystem::symlink_status(p, error));
                                                      });
  // WebKit takes a file URI for the destination, not a plain path.
  g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  return TRUE;
}

// Reads back the destination that decideDestination set. Gives "" when no destination was set or
// the URI does not convert to a file name.
std::string fileNameOf(WebKitDownload* download) {
  const char* uri = webkit_download_get_destination(download);
  g_autofree gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
  g_autofree gchar* name = path ? g_filename_display_basename(path) : nullptr;
  return name ? name : "";
}

// The page cannot know that a download it started was not written, so the
// host says it, over the window that asked for the file.
void onFailed(WebKitDownload* download, GError* error, gpointer) {
  // A download the user cancelled ends silently.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  WebKitWebView* view = webkit_download_get_web_view(download);
  // When the view is not inside a window, the dialog opens without a parent.
  GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  const std::string name = fileNameOf(download);
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                             "Le téléchargement a échoué.");
  // A name "relevé.csv" reads « relevé.csv »; with no name the text falls back to "Le fichier".
  const std::string file = name.empty() ? "Le fichier" : "« " + name + " »";
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s n'a pas pu être enregistré : %s",
                                           file.c_str(), error->message);
  gtk_window_set_title(GTK_WINDOW(dialog), "Téléchargement impossible");
  // The dialog is not run modally; any button or closing of the dialog destroys it.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // With overwrite off, a file that appears at the chosen path before the write makes the download
  // fail instead of replacing that file.
  webkit_download_set_allow_overwrite(download, FALSE);
  g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), nullptr);
}

}  // namespace

void saveDownloadsToDownloadFolder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

}  // namespace tallybook
