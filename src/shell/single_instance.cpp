/*
 * Claims the data folder for one process. It creates the folder with owner-only permissions, then
 * takes a lock file inside it. When another process holds the lock, it shows a modal notice and
 * throws, so startup stops. System errors from locking also become ShellError.
 */
#include "single_instance.hpp"

#include "application.hpp"
#include "web_view.hpp"

#include <gtk/gtk.h>

#include <string>
#include <system_error>

namespace tallybook {
namespace {

void tellAlreadyOpen(const WindowConfig& config) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                             "Tallybook est déjà ouvert.");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           "Revenez à la fenêtre déjà ouverte : une seule fenêtre peut utiliser "
                                           "vos données à la fois.");
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(config.title).c_str());
  // Blocks in a nested loop until the user presses OK, so the throw comes after the notice has
  // been seen.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

InstanceLock claimDataDirectory(const HostConfig& config) {
  const std::string folder = dataDirectory(config.identifier);
  // Permission 0700 applies only to the folders created here; errno explains a failure.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    throw ShellError("cannot create the data folder " + folder + ": " + g_strerror(errno));
  }
  try {
    // An empty optional means another process holds the lock.
    if (std::optional<InstanceLock> lock = InstanceLock::acquire(std::filesystem::path(folder) / "instance.lock")) {
      return std::move(*lock);
    }
  } catch (const std::system_error& e) {
    throw ShellError(e.what());
  }
  tellAlreadyOpen(config.window);
  throw ShellError("Tallybook is already open on " + folder);
}

}  // namespace tallybook
