/*
 * Talks to the user's local Syncthing over its REST API without ever blocking the main thread.
 * Each public entry first runs findGui, which reads Syncthing's configuration on a worker thread
 * to get its address and API key. It then sends requests through call(), which shares one libsoup
 * session and hands back the body and the HTTP status later. syncthingStatus sends
 * kSyncthingAnswers GETs at once and collects them in a heap StatusCall that replies after the
 * last one arrives. syncthingShare lists the known devices first, then posts a new folder that
 * names them, and syncthingOpen passes the GUI address to the default browser. Every outcome
 * reaches the page through a ScriptReply, as either succeed with properties or fail with a code
 * and a message.
 */
#include "syncthing_client.hpp"

#include "syncthing_config.hpp"
#include "syncthing_rest.hpp"

#include <libsoup/soup.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallybook {
namespace {

using GuiFound = std::function<void(std::optional<SyncthingGui>)>;

// Heap state for one search, from the main thread to the worker and back: the candidate paths are
// filled in before the worker runs, and the worker writes gui, which the completion callback then
// moves into found.
struct GuiSearch {
  std::vector<std::string> paths;
  std::optional<SyncthingGui> gui;
  GuiFound found;
};

// Syncthing's configuration is read off the main thread: a slow disk or a
// pipe in its place must not hold the window.
void findGui(GuiFound found) {
  // An unset XDG_STATE_HOME is passed on as an empty string, so syncthingConfigPaths gets no null
  // pointer.
  const char* state = g_getenv("XDG_STATE_HOME");
  auto* search = new GuiSearch{syncthingConfigPaths(g_get_home_dir(), state ? state : "", g_get_user_config_dir()),
                               std::nullopt, std::move(found)};
  // This callback runs back on the calling thread's main context once the worker returns, so found
  // never runs on the worker thread.
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
    auto* search = static_cast<GuiSearch*>(g_task_get_task_data(G_TASK(result)));
    search->found(std::move(search->gui));
  }, nullptr);
  // The task owns search through the destroy notify, so it is deleted only after both the worker
  // and the callback are done with it.
  g_task_set_task_data(task, search, [](gpointer data) { delete static_cast<GuiSearch*>(data); });
  g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* search = static_cast<GuiSearch*>(data);
    const std::optional<std::string> config = readSyncthingConfig(search->paths);
    // gui stays nullopt when no configuration file could be read, and the callback then reports
    // that as an absent GUI.
    if (config) search->gui = readSyncthingGui(*config);
    g_task_return_boolean(task, TRUE);
  });
}

bool installed() {
  // Searches PATH for the executable, so a Syncthing that is not on PATH counts as not installed
  // here.
  g_autofree gchar* program = g_find_program_in_path("syncthing");
  return program != nullptr;
}

SoupSession* session() {
  // Built once on first use and never freed, so every REST call reuses its connections; the
  // timeout property is in seconds, so a call gives up after 5 seconds.
  static SoupSession* shared = soup_session_new_with_options("timeout", 5, nullptr);
  return shared;
}

// Its certificate is its own, self-signed; the address is this machine's.
gboolean acceptLoopbackCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags, gpointer) { return TRUE; }

using Answer = std::function<void(std::optional<std::string> body, guint status)>;

// One REST call; the answer's body, or nullopt when Syncthing did not answer.
void call(const SyncthingGui& gui, const char* method, const std::string& path, const std::string& body, Answer answer) {
  // The request URL is the GUI base plus the REST path, for example the GUI url followed by
  // "/rest/config/devices".
  g_autoptr(SoupMessage) message = soup_message_new(method, (gui.url + path).c_str());
  soup_message_headers_append(soup_message_get_request_headers(message), "X-API-Key", gui.apiKey.c_str());
  g_signal_connect(message, "accept-certificate", G_CALLBACK(acceptLoopbackCertificate), nullptr);
  if (!body.empty()) {
    g_autoptr(GBytes) bytes = g_bytes_new(body.data(), body.size());
    soup_message_set_request_body_from_bytes(message, "application/json", bytes);
  }
  // The callback is copied to the heap because the async call carries only a gpointer; the
  // completion lambda takes it back into a unique_ptr, so it is freed exactly once.
  auto* pending = new Answer(std::move(answer));
  soup_session_send_and_read_async(
      session(), message, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        SoupMessage* message = soup_session_get_async_result_message(SOUP_SESSION(source), result);
        // The status is read before finishing the send, and it still arrives with a null body when
        // the transport failed.
        const guint status = soup_message_get_status(message);
        // A null result means no response came back (refused, timed out, or TLS failure), and it
        // becomes nullopt below rather than an empty body.
        g_autoptr(GBytes) bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr);
        std::optional<std::string> text;
        if (bytes) {
          gsize size = 0;
          const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          // g_bytes_get_data may return null for zero bytes, so an empty string with size 0 stands
          // in and the answer is a present but empty body.
          text.emplace(data ? data : "", size);
        }
        (*answer)(std::move(text), status);
      },
      pending);
}

// Builds the page's device object {id, name, connected, lastSeen} in the same JS context as
// beside.
JSCValue* deviceValue(JSCValue* beside, const SyncthingDevice& device) {
  JSCContext* context = jsc_value_get_context(beside);
  JSCValue* value = newObject(context);
  setProperty(value, "id", newString(beside, device.id));
  setProperty(value, "name", newString(beside, device.name));
  setProperty(value, "connected", jsc_value_new_boolean(context, device.connected));
  setProperty(value, "lastSeen", newString(beside, device.lastSeen));
  return value;
}

JSCValue* folderValue(JSCValue* beside, const SyncthingFolder& folder) {
  JSCContext* context = jsc_value_get_context(beside);
  JSCValue* value = newObject(context);
  setProperty(value, "id", newString(beside, folder.id));
  setProperty(value, "label", newString(beside, folder.label));
  setProperty(value, "path", newString(beside, folder.path));
  // Each device value is released at the end of its loop turn, because the array keeps its own
  // reference to it once it is stored.
  JSCValue* devices = jsc_value_new_array(context, G_TYPE_NONE);
  for (std::size_t i = 0; i < folder.devices.size(); ++i) {
    g_autoptr(JSCValue) device = deviceValue(beside, folder.devices[i]);
    jsc_value_object_set_property_at_index(devices, i, device);
  }
  setProperty(value, "devices", devices);
  return value;
}

// The five answers, gathered into the reply the page reads.
struct StatusCall {
  ScriptReply reply;
  SyncthingGui gui;
  bool installed;
  // Counts down once per answer, and the last answer to arrive replies and deletes the object.
  int waiting = kSyncthingAnswers;
  // A single missing or non-2xx answer sets this, and the whole reply then becomes {running:
  // false, installed}, with none of the partial data.
  bool failed = false;
  std::array<std::string, kSyncthingAnswers> bodies;

  // Called only once, after every answer is in (or straight away when no GUI was found), so bodies
  // is complete whenever failed is false.
  void answer() {
    if (failed) {
      reply.succeed([&](JSCValue* value) { notRunning(value); });
      return;
    }
    const SyncthingStatus status = readSyncthingStatus(bodies);
    reply.succeed([&](JSCValue* value) {
      JSCContext* context = jsc_value_get_context(value);
      setProperty(value, "running", jsc_value_new_boolean(context, TRUE));
      setProperty(value, "installed", jsc_value_new_boolean(context, TRUE));
      setProperty(value, "myId", newString(value, status.myId));
      setProperty(value, "guiUrl", newString(value, gui.url));
      JSCValue* folders = jsc_value_new_array(context, G_TYPE_NONE);
      for (std::size_t i = 0; i < status.folders.size(); ++i) {
        g_autoptr(JSCValue) folder = folderValue(value, status.folders[i]);
        jsc_value_object_set_property_at_index(folders, i, folder);
      }
      setProperty(value, "folders", folders);
    });
  }

  void notRunning(JSCValue* value) const {
    JSCContext* context = jsc_value_get_context(value);
    setProperty(value, "running", jsc_value_new_boolean(context, FALSE));
    setProperty(value, "installed", jsc_value_new_boolean(context, installed));
  }
};

// Only 2xx counts: 204 passes, while 301, 403 and a status of 0 for no response all fail.
bool succeeded(guint status) { return status >= 200 && status < 300; }

}  // namespace

void syncthingStatus(ScriptReply reply) {
  // std::function needs a copyable callable, so the reply is moved into a shared_ptr and the
  // lambda copies that pointer.
  auto shared = std::make_shared<ScriptReply>(std::move(reply));
  findGui([shared](std::optional<SyncthingGui> gui) {
    // installed is true when syncthing is on PATH or a readable configuration was found, so a
    // configuration alone without the binary still reports it as installed.
    auto* call = new StatusCall{std::move(*shared), gui.value_or(SyncthingGui{}), installed() || gui.has_value(),
                                kSyncthingAnswers, false, {}};
    if (!gui) {
      call->failed = true;
      call->answer();
      delete call;
      return;
    }
    for (int part = 0; part < kSyncthingAnswers; ++part) {
      // Every request is sent before any answer can arrive, and each callback writes only its own
      // slot part, so answers may come back in any order.
      tallybook::call(*gui, "GET", kSyncthingStatusPaths[part], "", [call, part](std::optional<std::string> body, guint status) {
        if (body && succeeded(status)) {
          call->bodies[part] = std::move(*body);
        } else {
          call->failed = true;
        }
        if (--call->waiting > 0) return;
        call->answer();
        delete call;
      });
    }
  });
}

void syncthingShare(ScriptReply reply, const std::string& folder, const std::string& label, const std::string& budget) {
  auto shared = std::make_shared<ScriptReply>(std::move(reply));
  findGui([=](std::optional<SyncthingGui> gui) {
    if (!gui) {
      shared->fail("unavailable", "Syncthing's configuration was not found");
      return;
    }
    // The id is computed once, before the requests, so the reply carries the same id that the
    // posted configuration used.
    const std::string id = syncthingFolderId(budget, g_random_int());
    // The GUI is copied into the capture because the optional that holds it ends when this lambda
    // returns, before the nested request completes.
    call(*gui, "GET", "/rest/config/devices", "", [=, gui = *gui](std::optional<std::string> devices, guint status) {
      if (!devices || !succeeded(status)) {
        shared->fail("unavailable", "Syncthing did not answer");
        return;
      }
      const std::string config = syncthingFolderConfig(id, label, folder, *devices);
      call(gui, "POST", "/rest/config/folders", config, [=](std::optional<std::string> body, guint status) {
        if (!body) {
          shared->fail("unavailable", "Syncthing did not answer");
        } else if (!succeeded(status)) {
          // A refusal reports the status and Syncthing's own body, for example "Syncthing refused
          // the folder (400): ...", while no response at all reports unavailable instead.
          shared->fail("io", "Syncthing refused the folder (" + std::to_string(status) + "): " + *body);
        } else {
          shared->succeed([&](JSCValue* value) { setProperty(value, "id", newString(value, id)); });
        }
      });
    });
  });
}

void syncthingOpen(ScriptReply reply) {
  auto shared = std::make_shared<ScriptReply>(std::move(reply));
  findGui([shared](std::optional<SyncthingGui> gui) {
    if (!gui) {
      shared->fail("unavailable", "Syncthing's configuration was not found");
      return;
    }
    g_autoptr(GError) error = nullptr;
    if (g_app_info_launch_default_for_uri(gui->url.c_str(), nullptr, &error)) {
      shared->succeed();
    } else {
      // On failure, g_app_info_launch_default_for_uri has set error, so its message can be read
      // here.
      shared->fail("io", error->message);
    }
  });
}

}  // namespace tallybook
