#include "app_menu.hpp"

#include "main_window.hpp"

#include <string>
#include <utility>
#include <vector>

namespace tallybook {
namespace {

void about(GSimpleAction*, GVariant*, gpointer data) {
  const auto* config = static_cast<const HostConfig*>(data);
  const std::string name(config->productName), version(config->version), comments(config->description),
      author(config->authors);
  const char* authors[] = {author.c_str(), nullptr};
  GtkWindow* parent = gtk_application_get_active_window(GTK_APPLICATION(g_application_get_default()));
  gtk_show_about_dialog(parent, "program-name", name.c_str(), "version", version.c_str(), "comments",
                        comments.c_str(), "authors", authors, "logo-icon-name", nullptr, nullptr);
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

GMenu* buildMenuBar(const std::string& name) {
  GMenu* bar = g_menu_new();
  GMenu* app = submenu(bar, name.c_str());
  appendSection(app, {{("About " + name).c_str(), "app.about"}});
  appendSection(app, {{("Quit " + name).c_str(), "app.quit"}});
  appendSection(submenu(bar, "File"), {{"Close Window", "win.close"}});
  GMenu* edit = submenu(bar, "Edit");
  appendSection(edit, {{"Undo", "win.undo"}, {"Redo", "win.redo"}});
  appendSection(edit, {{"Cut", "win.cut"}, {"Copy", "win.copy"}, {"Paste", "win.paste"}, {"Select All", "win.select-all"}});
  appendSection(submenu(bar, "View"), {{"Toggle Full Screen", "win.fullscreen"}});
  GMenu* window = submenu(bar, "Window");
  appendSection(window, {{"Minimize", "win.minimize"}, {"Zoom", "win.zoom"}});
  appendSection(window, {{"Close Window", "win.close"}});
  submenu(bar, "Help");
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
  setAccel(app, "win.minimize", {"<Primary>m"});
}

}  // namespace tallybook
