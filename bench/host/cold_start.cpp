// One cold start of a real window, then what the user feels after it:
//   cold_start minimal      a bare WebKitGTK window loading an empty page over
//                           the same scheme, as the baseline: its first frame
//                           painted after load, and its memory
//   cold_start app          the app's window on the document stored in its
//                           IndexedDB: the first frame painted with the
//                           dashboard's figures, the Brotli bytes of the assets
//                           requested before the page drew them, one save after one change (the
//                           CPU time of the page's thread across it, then the longest block of a
//                           second one under a ticking loop), and
//                           after visiting every view the memory and all bytes
//   cold_start seed <file>  stores the document in <file> (JSON) as the app's
//                           record, then exits
// Prints "name value" lines; times are ns since the epoch (for cold_start.sh
// to subtract its launch time from) or ms measured in the page.
#include "app_context.hpp"
#include "app_menu.hpp"
#include "asset_resolver.hpp"
#include "embedded_bundle.hpp"
#include "main_window.hpp"
#include "rendering.hpp"
#include "web_view.hpp"
#include "window_icon.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

// The figures of the current cycle are tiles of the dashboard.
constexpr char kWaitForFigures[] = R"(
  const figures = () => document.querySelector('.dashboard .tile-value');
  if (!figures()) {
    await new Promise((resolve) => {
      const observer = new MutationObserver(() => figures() && (observer.disconnect(), resolve()));
      observer.observe(document.body, { childList: true, subtree: true });
    });
  }
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  return String(window.tallybookFiguresPainted ?? Date.now());
)";

// Runs in the page from its start, so that the time the figures were first
// drawn is known however late the load-finished signal reaches this process:
// only requests made before it count as needed for the first paint.
constexpr char kNoteFiguresPainted[] = R"(
  new MutationObserver((_, observer) => {
    if (!document.querySelector('.dashboard .tile-value')) return;
    observer.disconnect();
    requestAnimationFrame(() => {
      window.tallybookFiguresPainted = Date.now();
      window.tallybookFiguresFirst = tileTexts();
    });
  }).observe(document, { childList: true, subtree: true });
  const tileTexts = () => [...document.querySelectorAll('.dashboard .tile-value')].map((t) => t.textContent).join(' | ');
)";

constexpr char kWaitForFrame[] = "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));";

// Opens the entry form and waits past the page's idle-time loading (the
// other views, the trends), so that the save is measured alone, as a user
// makes it later. `tallybookProbeEntry` then makes one entry through the form.
constexpr char kPrepareSave[] = R"(
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  // The figures first painted may come from the last save's record: they must be the document's.
  while (!document.querySelector('.dashboard select:enabled')) await frame();
  const loaded = [...document.querySelectorAll('.dashboard .tile-value')].map((t) => t.textContent).join(' | ');
  if (loaded !== window.tallybookFiguresFirst) {
    throw new Error(`figures painted first ${window.tallybookFiguresFirst}, after the load ${loaded}`);
  }
  const tab = (label) => [...document.querySelectorAll('nav.tabs button')]
    .find((b) => b.offsetParent !== null && b.textContent.includes(label));
  // A view's code loads on its first visit: the main region is busy until it is shown.
  window.tallybookProbeOpen = async (label) => {
    tab(label).click();
    do await frame(); while (document.querySelector('main[aria-busy="true"]'));
  };
  window.tallybookProbeEntry = async () => {
    const set = (input, value) => { input.value = value; input.dispatchEvent(new Event('input', { bubbles: true })); };
    const amount = document.querySelector('input[aria-label="Montant"]');
    const description = [...document.querySelectorAll('form.entry label')]
      .find((l) => l.textContent.includes('Description')).querySelector('input');
    set(amount, '12.50');
    set(description, 'Boulangerie');
    document.querySelector('form.entry').requestSubmit();
    await new Promise((r) => setTimeout(r, 0));
    // The form empties its fields once the entry is in the store; else there would be nothing to save.
    if (amount.value !== '') throw new Error('the entry was not accepted');
    // The form's answer is drawn before the save, whose figures should not hold that work.
    await frame();
  };
  await window.tallybookProbeOpen('Saisie');
  await new Promise((r) => setTimeout(r, 3000));
  await window.tallybookProbeEntry();
)";

// The app's own save of the whole document, started at once rather than
// after its delay, with nothing else running: the probe reads the CPU time
// the page's thread spent across it.
constexpr char kQuietSave[] = R"(
  const start = performance.now();
  await window.tallybookFlush();
  return (performance.now() - start).toFixed(1);
)";

// A second entry and save while a message loop ticks: the longest stretch
// between two ticks is the longest the page would not have answered a key.
// The loop takes a CPU itself, so on a busy machine the stretches include
// time the thread waited for one; the probe reports that wait beside them.
constexpr char kTickedSave[] = R"(
  await window.tallybookProbeEntry();
  const channel = new MessageChannel();
  let last = 0, longest = 0, saving = true;
  channel.port1.onmessage = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (saving) channel.port2.postMessage(0);
  };
  const start = performance.now();
  const saved = window.tallybookFlush();
  const call = performance.now() - start;
  last = performance.now();
  channel.port2.postMessage(0);
  await saved;
  saving = false;
  return Math.max(call, longest).toFixed(1);
)";

constexpr char kVisit[] = R"(
  for (const label of ['Tendances', 'Import', 'Historique', 'Réglages', 'Dashboard']) await window.tallybookProbeOpen(label);
  await new Promise((r) => setTimeout(r, 500));
)";

constexpr char kSeed[] = R"(
  const figures = () => document.querySelector('.dashboard');
  // The store writes a fresh document before it shows the dashboard: ours must come after.
  while (!figures()) await new Promise((r) => setTimeout(r, 20));
  const db = await new Promise((resolve, reject) => {
    const request = indexedDB.open('tallybook');
    request.onupgradeneeded = () => request.result.createObjectStore('app');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  await new Promise((resolve, reject) => {
    const transaction = db.transaction('app', 'readwrite');
    transaction.objectStore('app').put(JSON.parse(text), 'data');
    transaction.oncomplete = resolve;
    transaction.onerror = transaction.onabort = () => reject(transaction.error);
  });
  db.close();
)";

long pssKiB(const std::string& pid) {
  std::ifstream rollup("/proc/" + pid + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with("Pss:")) return std::stol(line.substr(4));
  }
  return 0;
}

// This process and all its descendants (the web and network processes).
long treePssKiB() {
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
    total += pssKiB(pid);
    for (auto [it, end] = children.equal_range(pid); it != end; ++it) pending.push_back(it->second);
  }
  return total;
}

// The web process, a child of this one: the page's script runs on its main thread.
std::string webProcess() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, ppid;
    if (stat >> pid >> name >> state >> ppid && name.starts_with("(WebKitWebProces") && ppid == std::to_string(getpid())) {
      return pid;
    }
  }
  return {};
}

// Time the main thread of `pid` has run, and has waited runnable for a CPU, in ns.
struct ThreadTimes {
  long long runNs = 0;
  long long waitNs = 0;
};

ThreadTimes threadTimes(const std::string& pid) {
  ThreadTimes times;
  std::ifstream("/proc/" + pid + "/task/" + pid + "/schedstat") >> times.runNs >> times.waitNs;
  return times;
}

long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The Brotli size of what a request over the scheme is answered with.
std::size_t brotliBytes(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED_PATH, nullptr);
  if (!parsed) return 0;
  const auto resolved = tallybook::resolveAsset(tallybook::embeddedBundle(), g_uri_get_path(parsed));
  g_uri_unref(parsed);
  if (const auto* asset = std::get_if<tallybook::ResolvedAsset>(&resolved)) {
    for (const auto& entry : tallybook::embeddedBundle().entries) {
      if (entry.path == asset->servedKey) return entry.content.size();
    }
  }
  return 0;
}

struct Run {
  bool minimal = false;
  std::string seedText;
  long long figuresPaintedMs = 0;
  // Each request over the scheme with its wall-clock time in ms.
  std::vector<std::pair<long long, std::string>> requests;
  std::string webPid;
  ThreadTimes beforeSave;
  std::ostringstream report;
};
Run run;

std::string finishJs(GObject* view, GAsyncResult* result) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::fprintf(stderr, "probe failed: %s\n", error->message);
    g_error_free(error);
    std::exit(1);
  }
  std::string text;
  if (jsc_value_is_string(value)) {
    gchar* s = jsc_value_to_string(value);
    text = s;
    g_free(s);
  }
  g_object_unref(value);
  return text;
}

std::size_t sum(const std::vector<std::string>& uris) {
  std::size_t total = 0;
  for (const auto& uri : uris) total += brotliBytes(uri);
  return total;
}

void onVisited(GObject* view, GAsyncResult* result, gpointer) {
  finishJs(view, result);
  run.report << "pss_kib " << treePssKiB() << '\n';
  std::vector<std::string> before, after;
  for (const auto& [ms, uri] : run.requests) (ms <= run.figuresPaintedMs ? before : after).push_back(uri);
  run.report << "bytes_before_paint " << sum(before) << "\nrequests_before_paint " << before.size() << '\n';
  run.report << "bytes_total " << sum(before) + sum(after) << '\n';
  std::fputs(run.report.str().c_str(), stdout);
  gtk_main_quit();
}

void callJs(GObject* view, const char* body, GAsyncReadyCallback done) {
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), body, -1, nullptr, nullptr, nullptr, nullptr,
                                                 done, nullptr);
}

std::string msBetween(long long fromNs, long long toNs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(toNs - fromNs) / 1e6);
  return text;
}

void onTickedSave(GObject* view, GAsyncResult* result, gpointer) {
  const std::string longest = finishJs(view, result);
  const ThreadTimes after = threadTimes(run.webPid);
  run.report << "save_longest_block_ms " << longest << "\nsave_cpu_wait_ms "
             << msBetween(run.beforeSave.waitNs, after.waitNs) << '\n';
  callJs(view, kVisit, onVisited);
}

void onQuietSave(GObject* view, GAsyncResult* result, gpointer) {
  const std::string done = finishJs(view, result);
  const ThreadTimes after = threadTimes(run.webPid);
  run.report << "save_main_cpu_ms " << msBetween(run.beforeSave.runNs, after.runNs) << "\nsave_done_ms " << done << '\n';
  run.beforeSave = threadTimes(run.webPid);
  callJs(view, kTickedSave, onTickedSave);
}

void onSavePrepared(GObject* view, GAsyncResult* result, gpointer) {
  finishJs(view, result);
  run.webPid = webProcess();
  if (run.webPid.empty()) {
    std::fprintf(stderr, "probe failed: no web process\n");
    std::exit(1);
  }
  run.beforeSave = threadTimes(run.webPid);
  callJs(view, kQuietSave, onQuietSave);
}

void onPainted(GObject* view, GAsyncResult* result, gpointer) {
  const long long painted = nowNs();
  const std::string figures = finishJs(view, result);
  if (!run.minimal) run.figuresPaintedMs = std::stoll(figures);
  run.report << "painted_ns " << painted << '\n';
  if (run.minimal) {
    run.report << "pss_kib " << treePssKiB() << '\n';
    std::fputs(run.report.str().c_str(), stdout);
    gtk_main_quit();
    return;
  }
  callJs(view, kPrepareSave, onSavePrepared);
}

void onSeeded(GObject* view, GAsyncResult* result, gpointer) {
  finishJs(view, result);
  gtk_main_quit();
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (!run.seedText.empty()) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "text", "s", run.seedText.c_str());
    webkit_web_view_call_async_javascript_function(view, kSeed, -1, g_variant_dict_end(&arguments), nullptr, nullptr,
                                                   nullptr, onSeeded, nullptr);
    return;
  }
  webkit_web_view_call_async_javascript_function(view, run.minimal ? kWaitForFrame : kWaitForFigures, -1, nullptr,
                                                 nullptr, nullptr, nullptr, onPainted, nullptr);
}

void onResourceLoadStarted(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer) {
  run.requests.emplace_back(g_get_real_time() / 1000, webkit_web_resource_get_uri(resource));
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
  webkit_user_content_manager_add_script(
      webkit_web_view_get_user_content_manager(view),
      webkit_user_script_new(kNoteFiguresPainted, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  g_signal_connect(view, "resource-load-started", G_CALLBACK(onResourceLoadStarted), nullptr);
  tallybook::createMainWindow(app, view, context.config.window, tallybook::kReleasePolicy);
  tallybook::loadStartPage(view);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "app";
  run.minimal = mode == "minimal";
  if (mode == "seed") {
    std::ifstream file(argc > 2 ? argv[2] : "", std::ios::binary);
    run.seedText.assign(std::istreambuf_iterator<char>(file), {});
    if (run.seedText.empty()) {
      std::fprintf(stderr, "usage: cold_start seed <document.json>\n");
      return 2;
    }
  }
  // Both pages paint as the app does on this machine, so the ratio is the app's own cost.
  if (tallybook::paintsOnCpu()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  gtk_init(nullptr, nullptr);
  GtkApplication* app = nullptr;
  if (!run.minimal) {
    app = gtk_application_new("org.tallybookapp.desktop.ColdStart", G_APPLICATION_NON_UNIQUE);
    g_application_register(G_APPLICATION(app), nullptr, nullptr);
  }
  WebKitWebView* view = run.minimal ? startMinimal() : startApp(app);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  gtk_main();
}
