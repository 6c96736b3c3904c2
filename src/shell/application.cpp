#include "application.hpp"

#include "app_menu.hpp"
#include "main_window.hpp"
#include "rendering.hpp"
#include "single_instance.hpp"
#include "web_view.hpp"
#if TALLYBOOK_AUTOMATION
#include "automation.hpp"
#endif

#include <optional>
#include <string>

namespace tallybook {
namespace {

struct Shell {
  const AppContext& context;
  bool automation;
  WebKitWebContext* web = nullptr;
};

void setDefaultIcon(const WindowIcon& icon) {
  g_autoptr(GBytes) bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  g_autoptr(GdkPixbuf) pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
  gtk_window_set_default_icon(pixbuf);
}

void onStartup(GtkApplication* app, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  installMenuBar(app, shell->context.config);
  setDefaultIcon(shell->context.icon);
  shell->web = createWebContext(shell->context);
#if TALLYBOOK_AUTOMATION
  if (shell->automation) acceptAutomation(app, shell->web, shell->context.config);
#endif
}

// A second launch lands here in the running instance: show the window that
// is already open rather than a second one onto the same data.
void onActivate(GtkApplication* app, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->automation) return;  // WebDriver asks for windows itself
  if (GList* windows = gtk_application_get_windows(app)) {
    gtk_window_present(GTK_WINDOW(windows->data));
    return;
  }
  WebKitWebView* view = createWebView(shell->web, false);
  createMainWindow(app, view, shell->context.config.window, kReleasePolicy);
  loadStartPage(view);
}

}  // namespace

int runApplication(const AppContext& context, bool automation) {
  // Before any WebKit process starts, and only where the user has not chosen.
  if (paintsOnCpu()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // Checked here, or GTK would end the process itself with its own status.
  if (!gtk_init_check(nullptr, nullptr)) throw ShellError("cannot open a display");
  Shell shell{context, automation};
  const std::string id(context.config.identifier);
  // Under WebDriver several sessions may run side by side.
  const auto flags = automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
  // The lock outlives the app, so the data stays held until the app is gone.
  std::optional<InstanceLock> lock;
  g_autoptr(GtkApplication) app = gtk_application_new(id.c_str(), flags);
  g_signal_connect(app, "startup", G_CALLBACK(onStartup), &shell);
  g_signal_connect(app, "activate", G_CALLBACK(onActivate), &shell);

  g_autoptr(GError) error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) throw ShellError(error->message);
  // A second launch hands over to the first through the session bus; only
  // the first, or one that found no bus, goes on to the data.
  if (!g_application_get_is_remote(G_APPLICATION(app))) lock.emplace(claimDataDirectory(context.config));
  // Launch arguments are not the app's to read.
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  g_clear_object(&shell.web);
  return status;
}

}  // namespace tallybook
