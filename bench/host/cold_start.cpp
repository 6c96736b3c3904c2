// One cold start, to the first frame painted after the page has loaded:
//   cold_start app       the app's window, web context and embedded page
//   cold_start minimal   a bare WebKitGTK window loading an empty page over
//                        the same scheme, as the baseline
// Prints the wall-clock time of that frame (ns since the epoch, for
// cold_start.sh to subtract its launch time from) and the resident memory of
// this process and the WebKit processes it started, then exits.
#include "app_context.hpp"
#include "app_menu.hpp"
#include "embedded_bundle.hpp"
#include "main_window.hpp"
#include "web_view.hpp"
#include "window_icon.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <filesystem>

namespace {

long rssKiB(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// This process and all its descendants (the web and network processes).
long treeRssKiB() {
  std::multimap<std::string, std::string> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, ppid;
    if (stat >> pid >> name >> state >> ppid) children.emplace(ppid, pid);
  }
  long total = 0;
  std::vector<std::string> pending{std::to_string(getpid())};
  while (!pending.empty()) {
    const std::string pid = pending.back();
    pending.pop_back();
    total += rssKiB(pid);
    for (auto [it, end] = children.equal_range(pid); it != end; ++it) pending.push_back(it->second);
  }
  return total;
}

void onPainted(GObject* view, GAsyncResult* result, gpointer) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    g_object_unref(value);
  } else {
    std::fprintf(stderr, "probe failed: %s\n", error->message);
    g_error_free(error);
  }
  std::printf("painted_ns %lld\nrss_kib %ld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()),
              treeRssKiB());
  std::fflush(stdout);
  gtk_main_quit();
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));", -1, nullptr, nullptr,
      nullptr, nullptr, onPainted, nullptr);
}

void serveEmptyPage(WebKitURISchemeRequest* request, gpointer) {
  static const char page[] = "<!doctype html><title>empty</title>";
  GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  g_object_unref(stream);
}

WebKitWebView* startMinimal() {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "tallybook", serveEmptyPage, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "tallybook");
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, "tallybook://localhost/");
  return view;
}

WebKitWebView* startApp(GtkApplication* app) {
  static const tallybook::AppContext context{tallybook::kHostConfig, tallybook::embeddedBundle(),
                                             {32, 32, tallybook::windowIconPixels()}};
  tallybook::installMenuBar(app, context.config);
  WebKitWebView* view = tallybook::createWebView(tallybook::createWebContext(context), false);
  tallybook::createMainWindow(app, view, context.config.window, tallybook::kReleasePolicy);
  tallybook::loadStartPage(view);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  const bool minimal = argc > 1 && std::string(argv[1]) == "minimal";
  gtk_init(nullptr, nullptr);
  GtkApplication* app = nullptr;
  if (!minimal) {
    app = gtk_application_new("org.tallybookapp.desktop.ColdStart", G_APPLICATION_NON_UNIQUE);
    g_application_register(G_APPLICATION(app), nullptr, nullptr);
  }
  WebKitWebView* view = minimal ? startMinimal() : startApp(app);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  gtk_main();
}
