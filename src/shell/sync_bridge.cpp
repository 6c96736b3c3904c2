/*
 * Answers the page's tallybookSync messages. onMessage reads the op and dispatches it. Simple ops
 * answer at once, and folder choosing goes through a native chooser. Opening and listing run on
 * GLib's worker pool through inThread, and the ReplyFields closure they return is applied on the
 * main thread. Each view owns a Bridge stored as object data, holding the open SyncFolder and one
 * GFileMonitor per watched directory, down to two levels below the folder. Bursts of change become
 * one call to window.tallybookSyncChanged. The approvals live on the web context, shared by its
 * views, and limit which paths open and syncthingShare accept.
 */
#include "sync_bridge.hpp"

#include "script_reply.hpp"
#include "sync_approvals.hpp"
#include "sync_folder.hpp"
#include "sync_names.hpp"
#include "syncthing_client.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tallybook {
namespace {

constexpr const char* kBridgeKey = "tallybook-sync-bridge";
constexpr const char* kApprovalsKey = "tallybook-sync-approvals";

// Deleted by the view's object-data destroy notify, so it lives exactly as long as the view.
struct Bridge {
  WebKitWebView* view;
  std::shared_ptr<const SyncFolder> folder;
  // Keyed by absolute path; each entry owns one monitor reference.
  std::map<std::string, GFileMonitor*> monitors;
  // The pending timeout's source id, 0 when none is pending.
  guint debounce = 0;

  ~Bridge() {
    stopWatching();
    // Removes a pending timeout so it cannot fire on a freed bridge.
    if (debounce) g_source_remove(debounce);
  }

  void stopWatching() { forget(""); }

  // Drops the monitors of `path` and everything below it ("" for all).
  void forget(const std::string& path) {
    for (auto it = monitors.begin(); it != monitors.end();) {
      // forget("/s/a") drops "/s/a" and "/s/a/b" but keeps "/s/ab", because a child must follow
      // the path with a slash.
      if (!path.empty() && it->first != path && !it->first.starts_with(path + "/")) {
        ++it;
        continue;
      }
      // Disconnecting before cancelling keeps a late change signal from reaching this bridge.
      g_signal_handlers_disconnect_by_data(it->second, this);
      g_file_monitor_cancel(it->second);
      g_object_unref(it->second);
      it = monitors.erase(it);
    }
  }
};

Bridge* bridgeOf(WebKitWebView* view) { return static_cast<Bridge*>(g_object_get_data(G_OBJECT(view), kBridgeKey)); }

SyncApprovals& approvalsOf(WebKitWebView* view) {
  // keepSyncApprovals must have run on the view's context first, or this dereferences null.
  return *static_cast<SyncApprovals*>(g_object_get_data(G_OBJECT(webkit_web_view_get_context(view)), kApprovalsKey));
}

// Tells the page about changes at most once per 100 ms, and that the folder
// is gone when it is: sync stops rather than writing into nowhere.
gboolean onQuietPeriod(gpointer data) {
  auto* bridge = static_cast<Bridge*>(data);
  bridge->debounce = 0;
  // Whether the folder still exists is checked only when the timer fires, not on every event.
  const bool removed = bridge->folder && !bridge->folder->stillInPlace();
  if (removed) {
    // The monitors and the folder are dropped together, so later requests get not-open.
    bridge->stopWatching();
    bridge->folder.reset();
  }
  webkit_web_view_evaluate_javascript(bridge->view,
                                      removed ? "window.tallybookSyncChanged?.({ removed: true })"
                                              : "window.tallybookSyncChanged?.()",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

void watch(Bridge* bridge, const std::string& path, int depth);

void onFolderChanged(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
  auto* bridge = static_cast<Bridge*>(data);
  // The depth that watch stored on this monitor: 0 for the folder itself, 1 and 2 below it.
  const int depth = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(monitor), "depth"));
  // A new budget or device folder gets watched too.
  GFile* arrived = event == G_FILE_MONITOR_EVENT_RENAMED ? other
                   : event == G_FILE_MONITOR_EVENT_CREATED || event == G_FILE_MONITOR_EVENT_MOVED_IN ? file
                                                                                                   : nullptr;
  // Only monitors at depth 0 or 1 add new subfolders, so nothing deeper than depth 2 is watched.
  // NOFOLLOW keeps a symlink to a directory from being watched.
  if (arrived && depth < 2 &&
      g_file_query_file_type(arrived, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr) == G_FILE_TYPE_DIRECTORY) {
    g_autofree gchar* name = g_file_get_basename(arrived);
    g_autofree gchar* path = g_file_get_path(arrived);
    // A folder by the same name may have been removed before: its monitor
    // watched the old one.
    if (isSyncId(name)) {
      // watch skips paths already in the map, so a stale monitor for a reused name is dropped
      // first.
      bridge->forget(path);
      watch(bridge, path, depth + 1);
    }
  }
  // The first event starts a 100 ms timer, and events inside that window fold into the same
  // notice.
  if (!bridge->debounce) bridge->debounce = g_timeout_add(100, onQuietPeriod, bridge);
}

void watch(Bridge* bridge, const std::string& path, int depth) {
  // Keeps at most one monitor per path.
  if (bridge->monitors.contains(path)) return;
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autoptr(GFileMonitor) monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  // A directory that cannot be monitored is skipped without error.
  if (!monitor) return;
  g_object_set_data(G_OBJECT(monitor), "depth", GINT_TO_POINTER(depth));
  g_signal_connect(monitor, "changed", G_CALLBACK(onFolderChanged), bridge);
  // From here the map owns the monitor, and forget releases it.
  bridge->monitors.emplace(path, g_steal_pointer(&monitor));  // the bridge forgets it
  // Depth 2 is the deepest level, so its contents are not scanned.
  if (depth == 2) return;
  // What is already there.
  g_autoptr(GDir) dir = g_dir_open(path.c_str(), 0, nullptr);
  if (!dir) return;
  while (const gchar* name = g_dir_read_name(dir)) {
    const std::string child = path + "/" + name;
    // The same test as for arrivals: a sync-id name, a directory, and not a symlink.
    if (isSyncId(name) && g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK))
      watch(bridge, child, depth + 1);
  }
}

// Work done off the main thread (file I/O may be large or slow), then
// answered on it.
struct Job {
  // Moved out on the main thread and answered once there.
  ScriptReply pending;
  // Runs on a worker thread. Its returned closure touches JavaScript values, so it is applied
  // later on the main thread.
  std::function<ReplyFields()> work;
  ReplyFields fields;
  // Empty means success; otherwise the error code sent to the page.
  std::string error;
  std::string message;
};

void runJob(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<Job*>(data);
  try {
    // Only SyncFolderError and bad_alloc are turned into failure replies here.
    job->fields = job->work();
  } catch (const SyncFolderError& failure) {
    job->error = syncErrorCode(failure.error());
    job->message = failure.what();
  } catch (const std::bad_alloc&) {
    job->error = "io";
    job->message = "out of memory";
  }
  g_task_return_boolean(task, TRUE);
}

void onJobDone(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
  // Everything that holds JavaScript or GTK objects ends here, on the main thread.
  ScriptReply pending = std::move(job->pending);
  const ReplyFields fields = std::exchange(job->fields, nullptr);
  if (job->error.empty()) {
    pending.succeed(fields);
  } else {
    pending.fail(job->error, job->message);
  }
}

void inThread(ScriptReply pending, std::function<ReplyFields()> work) {
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, onJobDone, nullptr);
  // The task owns the Job and deletes it through the destroy notify.
  g_task_set_task_data(task, new Job{std::move(pending), std::move(work), nullptr, {}, {}},
                       [](gpointer job) { delete static_cast<Job*>(job); });
  g_task_run_in_thread(task, runJob);
}

// The request's text field, byte for byte (a NUL stays in it and fails the name checks).
std::optional<std::string> field(JSCValue* request, const char* name) {
  g_autoptr(JSCValue) value = jsc_value_object_get_property(request, name);
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The bytes are taken with their size, so a NUL inside stays part of the text instead of
    // cutting it short.
    text.emplace(data ? data : "", size);
  }
  return text;
}

ReplyFields stringReply(const char* name, std::string text) {
  // name is kept as a pointer, so it must outlive the reply; the callers shown pass string
  // literals.
  return [name, text = std::move(text)](JSCValue* value) { setProperty(value, name, newString(value, text)); };
}

// The view may close while its folder opens: held weakly, the view is never
// released off the main thread.
std::shared_ptr<GWeakRef> weakly(WebKitWebView* view) {
  // Heap-allocated, so the shared_ptr deleter can clear the weak ref and then free it.
  auto* ref = new GWeakRef;
  g_weak_ref_init(ref, view);
  return {ref, [](GWeakRef* ref) {
            g_weak_ref_clear(ref);
            delete ref;
          }};
}

void openFolder(WebKitWebView* view, ScriptReply pending, const std::string& path, const std::string& device) {
  // Compared here, on the main thread, before the work moves to a worker.
  const bool named = path == approvalsOf(view).defaultFolder();
  inThread(std::move(pending), [weakView = weakly(view), path, device, named]() -> ReplyFields {
    // The host names this one, under the user's home: its parents may be made too.
    if (named) g_mkdir_with_parents(path.c_str(), 0755);
    // Built and scanned on the worker, so any SyncFolderError from opening becomes a failure
    // reply.
    auto folder = std::make_shared<const SyncFolder>(path, device);
    std::vector<std::string> budgets = folder->budgets();
    return [weakView, folder, budgets](JSCValue* value) {
      // If the view has closed, the folder is not installed, but the reply still lists its
      // budgets.
      g_autoptr(WebKitWebView) view = static_cast<WebKitWebView*>(g_weak_ref_get(weakView.get()));
      if (view) {
        Bridge* bridge = bridgeOf(view);
        // Replaces any previous folder and all of its monitors.
        bridge->stopWatching();
        bridge->folder = folder;
        watch(bridge, folder->path(), 0);
      }
      JSCContext* context = jsc_value_get_context(value);
      JSCValue* list = jsc_value_new_array(context, G_TYPE_NONE);
      for (std::size_t i = 0; i < budgets.size(); ++i) {
        g_autoptr(JSCValue) budget = newString(value, budgets[i]);
        // Setting by index does not take the element's reference, so g_autoptr drops it.
        // setProperty then drops the list's reference.
        jsc_value_object_set_property_at_index(list, i, budget);
      }
      setProperty(value, "budgets", list);
    };
  });
}

ReplyFields listFiles(const SyncFolder& folder, const std::string& budget) {
  // The folder is listed on the worker; the closure only copies the results into JavaScript.
  std::vector<UpdateFile> files = folder.list(budget);
  return [files = std::move(files)](JSCValue* value) {
    JSCContext* context = jsc_value_get_context(value);
    JSCValue* list = jsc_value_new_array(context, G_TYPE_NONE);
    for (std::size_t i = 0; i < files.size(); ++i) {
      g_autoptr(JSCValue) file = newObject(context);
      setProperty(file, "device", newString(value, files[i].device));
      setProperty(file, "name", newString(value, files[i].name));
      // Sizes become JavaScript numbers, which are doubles.
      setProperty(file, "size", jsc_value_new_number(context, static_cast<double>(files[i].size)));
      jsc_value_object_set_property_at_index(list, i, file);
    }
    setProperty(value, "files", list);
  };
}

// The budget's files; their contents travel on the origin's sync route (see the scheme handler).
void onList(Bridge* bridge, ScriptReply pending, JSCValue* request) {
  // Refused at once, without a worker trip.
  if (!bridge->folder) {
    pending.fail("not-open", "no sync folder is open");
    return;
  }
  // The budget field is read now, on the main thread. The folder's shared_ptr is copied, so a
  // close during the listing does not free it. A missing budget becomes "".
  inThread(std::move(pending), [folder = bridge->folder, budget = field(request, "budget").value_or("")] {
    return listFiles(*folder, budget);
  });
}

struct Choice {
  ScriptReply pending;
  // Refers to the approvals on the view's web context.
  SyncApprovals& approvals;
};

// What the user picked becomes a folder the page may open and share.
void onChooserResponse(GtkNativeDialog* chooser, gint response, gpointer data) {
  // Owning the choice here frees it on every path, and its reply is answered exactly once.
  std::unique_ptr<Choice> choice(static_cast<Choice*>(data));
  g_autoptr(GtkNativeDialog) dialog = chooser;  // the reference chooseFolder left to the answer
  // Any response other than accept counts as cancelled.
  g_autofree gchar* path = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)) : nullptr;
  if (!path) {
    choice->pending.fail("cancelled", "no folder chosen");
    return;
  }
  try {
    // An approved path is then accepted by open and by syncthingShare.
    choice->approvals.approve(path);
    choice->pending.succeed(stringReply("path", path));
  } catch (const SyncFolderError& failure) {
    choice->pending.fail(std::string(syncErrorCode(failure.error())), failure.what());
  }
}

void chooseFolder(WebKitWebView* view, ScriptReply pending, const std::optional<std::string>& current) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      "Choisir le dossier de synchronisation", GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Choisir", "_Annuler");
  // Starts from the current folder only if it is still a directory.
  if (current && g_file_test(current->c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), current->c_str());
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // Owned by the response handler until the user answers.
  auto* choice = new Choice{std::move(pending), approvalsOf(view)};
  g_signal_connect(chooser, "response", G_CALLBACK(onChooserResponse), choice);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* request, WebKitScriptMessageReply* reply, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  Bridge* bridge = bridgeOf(view);
  // Every branch below answers pending or moves it on, so each message gets exactly one reply.
  ScriptReply pending(reply, jsc_value_get_context(request));
  // A request that is not an object gives op "", which falls to the unknown-request refusal.
  const std::string op = jsc_value_is_object(request) ? field(request, "op").value_or("") : "";

  const SyncApprovals& approvals = approvalsOf(view);
  if (op == "defaultFolder") {
    pending.succeed(stringReply("path", approvals.defaultFolder()));
  } else if (op == "chooseFolder") {
    chooseFolder(view, std::move(pending), field(request, "current"));
  } else if (op == "open") {
    const auto folder = field(request, "folder");
    const auto device = field(request, "device");
    if (!folder || !device) {
      pending.fail("refused", "open needs a folder and a device");
    } else if (!approvals.approves(*folder)) {
      pending.fail("refused", "not the default folder nor one the user chose: " + *folder);
    } else {
      openFolder(view, std::move(pending), *folder, *device);
    }
  } else if (op == "close") {
    // Requests already in flight keep their own shared_ptr to the folder.
    bridge->stopWatching();
    bridge->folder.reset();
    pending.succeed(nullptr);
  } else if (op == "list") {
    onList(bridge, std::move(pending), request);
  } else if (op == "syncthing") {
    syncthingStatus(std::move(pending));
  } else if (op == "syncthingShare") {
    const auto folder = field(request, "folder");
    if (!folder) {
      pending.fail("refused", "share needs a folder");
    } else if (!approvals.approves(*folder)) {
      pending.fail("refused", "not the default folder nor one the user chose: " + *folder);
    } else {
      syncthingShare(std::move(pending), *folder, field(request, "label").value_or("Tallybook"),
                     field(request, "budget").value_or(""));
    }
  } else if (op == "syncthingOpen") {
    syncthingOpen(std::move(pending));
  } else {
    pending.fail("refused", "unknown request: " + op);
  }
  // TRUE tells WebKit that the reply will be given, possibly later.
  return TRUE;
}

}  // namespace

// Called from the scheme handler on the main thread; null when the view has no bridge or no folder
// is open.
std::shared_ptr<const SyncFolder> syncFolderOf(WebKitWebView* view) {
  Bridge* bridge = bridgeOf(view);
  return bridge ? bridge->folder : nullptr;
}

void keepSyncApprovals(WebKitWebContext* context, const std::string& dataFolder) {
  g_autofree gchar* record = g_build_filename(dataFolder.c_str(), "sync-folders", nullptr);
  // The default folder is ~/Sync/Tallybook; the approvals record is kept in the data folder.
  g_autofree gchar* named = g_build_filename(g_get_home_dir(), "Sync", "Tallybook", nullptr);
  // Owned by the context and freed with it.
  g_object_set_data_full(G_OBJECT(context), kApprovalsKey, new SyncApprovals(record, named),
                         [](gpointer approvals) { delete static_cast<SyncApprovals*>(approvals); });
}

void useSyncBridge(WebKitWebView* view) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "tallybookSync", nullptr);
  // The view is passed raw; its Bridge is freed with the view through object data.
  g_signal_connect(manager, "script-message-with-reply-received::tallybookSync", G_CALLBACK(onMessage), view);
  g_object_set_data_full(G_OBJECT(view), kBridgeKey, new Bridge{view, nullptr, {}, 0},
                         [](gpointer bridge) { delete static_cast<Bridge*>(bridge); });
}

}  // namespace tallybook
