#include "app_menu.hpp"

#include "main_window.hpp"
#include "web_view.hpp"

#include <string>
#include <utility>
#include <vector>

namespace tallybook {
namespace {

// A dialog of our own rather than GtkAboutDialog, whose title and buttons
// follow the process's locale: the app speaks French whatever it is.
void about(GSimpleAction*, GVariant*, gpointer data) {
  const auto* config = static_cast<const HostConfig*>(data);
  const std::string name(config->productName);
  const std::string text = "Suivi de budget sur cet ordinateur, sans compte.\n\nDonnées : " +
                           dataDirectory(config->identifier) + "\n\nLicence : tous droits réservés.";
  GtkWindow* parent = gtk_application_get_active_window(GTK_APPLICATION(g_application_get_default()));
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s %s", name.c_str(),
                                             std::string(config->version).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ("À propos de " + name).c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Fermer", GTK_RESPONSE_CLOSE);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// Each page writes its last change before the app ends.
void quit(GSimpleAction*, GVariant*, gpointer) {
  GApplication* app = g_application_get_default();
  // Held: closing one window runs the main loop, where others may go.
  g_autolist(GtkWindow) windows = g_list_copy_deep(
      gtk_application_get_windows(GTK_APPLICATION(app)),
      [](gconstpointer window, gpointer) { return g_object_ref(const_cast<gpointer>(window)); }, nullptr);
  for (GList* window = windows; window; window = window->next) closeMainWindow(GTK_WINDOW(window->data));
  g_application_quit(app);
}

GMenu* submenu(GMenu* bar, const char* label) {
  g_autoptr(GMenu) menu = g_menu_new();
  g_menu_append_submenu(bar, label, G_MENU_MODEL(menu));
  return menu;  // the bar holds it
}

// Items in sections, so that GTK draws separators between them.
void appendSection(GMenu* menu, std::initializer_list<std::pair<const char*, const char*>> items) {
  g_autoptr(GMenu) section = g_menu_new();
  for (const auto& [label, action] : items) g_menu_append(section, label, action);
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
}

// A Linux application's menus, in the app's language: what to quit is in
// "Fichier", what it is in "Aide".
GMenu* buildMenuBar(const std::string& name) {
  GMenu* bar = g_menu_new();
  GMenu* file = submenu(bar, "Fichier");
  appendSection(file, {{"Fermer la fenêtre", "win.close"}});
  appendSection(file, {{"Quitter", "app.quit"}});
  GMenu* edit = submenu(bar, "Édition");
  appendSection(edit, {{"Annuler", "win.undo"}, {"Rétablir", "win.redo"}});
  appendSection(edit, {{"Couper", "win.cut"}, {"Copier", "win.copy"}, {"Coller", "win.paste"}, {"Tout sélectionner", "win.select-all"}});
  appendSection(submenu(bar, "Affichage"), {{"Plein écran", "win.fullscreen"}});
  appendSection(submenu(bar, "Aide"), {{("À propos de " + name).c_str(), "app.about"}});
  return bar;
}

void setAccel(GtkApplication* app, const char* action, std::initializer_list<const char*> keys) {
  std::vector<const char*> list(keys);
  list.push_back(nullptr);
  gtk_application_set_accels_for_action(app, action, list.data());
}

}  // namespace

void installMenuBar(GtkApplication* app, const HostConfig& config) {
  const GActionEntry actions[] = {
      {"about", about, nullptr, nullptr, nullptr, {}},
      {"quit", quit, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app), actions, G_N_ELEMENTS(actions), const_cast<HostConfig*>(&config));

  g_autoptr(GMenu) bar = buildMenuBar(std::string(config.productName));
  gtk_application_set_menubar(app, G_MENU_MODEL(bar));

  setAccel(app, "app.quit", {"<Primary>q"});
  setAccel(app, "win.close", {"<Primary>w"});
  setAccel(app, "win.undo", {"<Primary>z"});
  setAccel(app, "win.redo", {"<Primary><Shift>z", "<Primary>y"});
  setAccel(app, "win.cut", {"<Primary>x"});
  setAccel(app, "win.copy", {"<Primary>c"});
  setAccel(app, "win.paste", {"<Primary>v"});
  setAccel(app, "win.select-all", {"<Primary>a"});
  setAccel(app, "win.fullscreen", {"F11"});
}

}  // namespace tallybook
