#include "main_window.hpp"

#include <memory>
#include <string>

namespace tallybook {
namespace {

WebKitWebView* viewOf(gpointer window) {
  return WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(window), "web-view"));
}

void editingCommand(gpointer window, const char* command) {
  webkit_web_view_execute_editing_command(viewOf(window), command);
}

// The page answers true when it undid or redid a change of its data; false
// (focus in a text field) or no answer leaves it to the web view's editing.
void onPageHistoryAnswered(GObject* view, GAsyncResult* result, gpointer command) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool handled = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (!handled) webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), static_cast<const char*>(command));
}

// Ctrl+Z and the Edit menu end here, never in the page's key handlers.
void pageHistory(gpointer window, const char* function, const char* command) {
  webkit_web_view_call_async_javascript_function(viewOf(window), function, -1, nullptr, nullptr, nullptr, nullptr,
                                                 onPageHistoryAnswered, const_cast<char*>(command));
}

void undo(GSimpleAction*, GVariant*, gpointer w) {
  pageHistory(w, "return window.tallybookUndo?.() === true;", WEBKIT_EDITING_COMMAND_UNDO);
}
void redo(GSimpleAction*, GVariant*, gpointer w) {
  pageHistory(w, "return window.tallybookRedo?.() === true;", WEBKIT_EDITING_COMMAND_REDO);
}
void cut(GSimpleAction*, GVariant*, gpointer w) { editingCommand(w, WEBKIT_EDITING_COMMAND_CUT); }
void copy(GSimpleAction*, GVariant*, gpointer w) { editingCommand(w, WEBKIT_EDITING_COMMAND_COPY); }
void paste(GSimpleAction*, GVariant*, gpointer w) { editingCommand(w, WEBKIT_EDITING_COMMAND_PASTE); }
void selectAll(GSimpleAction*, GVariant*, gpointer w) { editingCommand(w, WEBKIT_EDITING_COMMAND_SELECT_ALL); }

void close(GSimpleAction*, GVariant*, gpointer w) { gtk_window_close(GTK_WINDOW(w)); }

void toggleFullScreen(GSimpleAction*, GVariant*, gpointer w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
  if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN)) {
    gtk_window_unfullscreen(GTK_WINDOW(w));
  } else {
    gtk_window_fullscreen(GTK_WINDOW(w));
  }
}

constexpr GActionEntry kWindowActions[] = {
    {"undo", undo, nullptr, nullptr, nullptr, {}},
    {"redo", redo, nullptr, nullptr, nullptr, {}},
    {"cut", cut, nullptr, nullptr, nullptr, {}},
    {"copy", copy, nullptr, nullptr, nullptr, {}},
    {"paste", paste, nullptr, nullptr, nullptr, {}},
    {"select-all", selectAll, nullptr, nullptr, nullptr, {}},
    {"close", close, nullptr, nullptr, nullptr, {}},
    {"fullscreen", toggleFullScreen, nullptr, nullptr, nullptr, {}},
};

// The view asks for the page size only until the window first appears (with
// its menu bar), so the page area opens at that size yet can shrink later.
gboolean releaseSizeRequest(GtkWidget* window, GdkEvent*, gpointer) {
  gtk_widget_set_size_request(GTK_WIDGET(viewOf(window)), -1, -1);
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(releaseSizeRequest), nullptr);
  return FALSE;
}

// A change made just before the window goes is still waiting for its save in
// the page, and that save would race the end of the process. The page writes
// it at once when asked (its `tallybookFlush`), and the window waits in place
// for that, as a modal dialog does, for at most kSaveWaitMs: so every way of
// closing, WebDriver's too, sees the window go only once the save is done.
constexpr guint kSaveWaitMs = 2000;

struct SaveWait {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  guint timer = 0;
  ~SaveWait() { g_main_loop_unref(loop); }
};

// The answer may come after the time limit, so it holds its own share.
void onSaved(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<SaveWait>> wait(static_cast<std::shared_ptr<SaveWait>*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  g_main_loop_quit((*wait)->loop);
}

gboolean onWaitedEnough(gpointer data) {
  auto* wait = static_cast<SaveWait*>(data);
  wait->timer = 0;
  g_main_loop_quit(wait->loop);
  return G_SOURCE_REMOVE;
}

void waitForPendingSave(WebKitWebView* view) {
  auto wait = std::make_shared<SaveWait>();
  webkit_web_view_call_async_javascript_function(view, "await window.tallybookFlush?.();", -1, nullptr, nullptr,
                                                 nullptr, nullptr, onSaved, new std::shared_ptr<SaveWait>(wait));
  wait->timer = g_timeout_add(kSaveWaitMs, onWaitedEnough, wait.get());
  g_main_loop_run(wait->loop);
  if (wait->timer) g_source_remove(wait->timer);
}

// Returns false when the window is already on its way out.
bool saveBeforeClosing(GtkWidget* window) {
  if (g_object_get_data(G_OBJECT(window), "closing")) return false;
  g_object_set_data(G_OBJECT(window), "closing", GINT_TO_POINTER(TRUE));
  waitForPendingSave(viewOf(window));
  return true;
}

// The close button and File > Close Window.
gboolean onDeleteEvent(GtkWidget* window, GdkEvent*, gpointer) { return !saveBeforeClosing(window); }

// The page asked to close: WebDriver ending its session, or window.close()
// where the policy lets the page do that.
void closeWindow(WebKitWebView*, gpointer window) { closeMainWindow(GTK_WINDOW(window)); }

}  // namespace

GtkWindow* createMainWindow(GtkApplication* app, WebKitWebView* view, const WindowConfig& config,
                            const PagePolicy& policy) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_widget_set_name(window, std::string(config.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window), std::string(config.title).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
  g_object_set_data(G_OBJECT(window), "web-view", view);
  g_action_map_add_action_entries(G_ACTION_MAP(window), kWindowActions, G_N_ELEMENTS(kWindowActions), window);

  gtk_widget_set_size_request(GTK_WIDGET(view), config.width, config.height);
  g_signal_connect(window, "map-event", G_CALLBACK(releaseSizeRequest), nullptr);
  if (policy.mayCloseWindow) g_signal_connect(view, "close", G_CALLBACK(closeWindow), window);
  g_signal_connect(window, "delete-event", G_CALLBACK(onDeleteEvent), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  return GTK_WINDOW(window);
}

void closeMainWindow(GtkWindow* window) {
  // The wait runs the main loop, where anything may happen to the window.
  g_autoptr(GtkWindow) held = GTK_WINDOW(g_object_ref(window));
  if (saveBeforeClosing(GTK_WIDGET(held))) gtk_widget_destroy(GTK_WIDGET(held));
}

}  // namespace tallybook
