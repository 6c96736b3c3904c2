#include "syncthing_client.hpp"

#include "sync_names.hpp"
#include "syncthing_config.hpp"

#include <libsoup/soup.h>

#include <array>
#include <memory>
#include <optional>

namespace tallybook {
namespace {

std::optional<SyncthingGui> findGui() {
  const char* state = g_getenv("XDG_STATE_HOME");
  for (const std::string& path : syncthingConfigPaths(g_get_home_dir(), state ? state : "", g_get_user_config_dir())) {
    gchar* text = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &text, &size, nullptr)) continue;
    auto gui = readSyncthingGui({text, size});
    g_free(text);
    return gui;
  }
  return std::nullopt;
}

bool installed() {
  gchar* program = g_find_program_in_path("syncthing");
  g_free(program);
  return program != nullptr;
}

SoupSession* session() {
  static SoupSession* shared = soup_session_new_with_options("timeout", 5, nullptr);
  return shared;
}

// Its certificate is its own, self-signed; the address is this machine's.
gboolean acceptLoopbackCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags, gpointer) { return TRUE; }

using Answer = std::function<void(std::optional<std::string> body, guint status)>;

// One REST call; the answer's body, or nullopt when Syncthing did not answer.
void call(const SyncthingGui& gui, const char* method, const std::string& path, const std::string& body, Answer answer) {
  SoupMessage* message = soup_message_new(method, (gui.url + path).c_str());
  soup_message_headers_append(soup_message_get_request_headers(message), "X-API-Key", gui.apiKey.c_str());
  g_signal_connect(message, "accept-certificate", G_CALLBACK(acceptLoopbackCertificate), nullptr);
  if (!body.empty()) {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    soup_message_set_request_body_from_bytes(message, "application/json", bytes);
    g_bytes_unref(bytes);
  }
  auto* pending = new Answer(std::move(answer));
  soup_session_send_and_read_async(
      session(), message, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        SoupMessage* message = soup_session_get_async_result_message(SOUP_SESSION(source), result);
        const guint status = soup_message_get_status(message);
        GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr);
        std::optional<std::string> text;
        if (bytes) {
          gsize size = 0;
          const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          text.emplace(data ? data : "", size);
          g_bytes_unref(bytes);
        }
        (*answer)(std::move(text), status);
      },
      pending);
  g_object_unref(message);
}

// Reading the REST answers as JavaScript values, in the reply's own context.
JSCValue* parse(JSCContext* context, const std::string& json) {
  JSCValue* value = jsc_value_new_from_json(context, json.c_str());
  jsc_context_clear_exception(context);
  return value;
}

JSCValue* member(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return jsc_value_new_undefined(jsc_value_get_context(object));
  return jsc_value_object_get_property(object, name);
}

std::string text(JSCValue* object, const char* name) {
  JSCValue* value = member(object, name);
  std::string result;
  if (jsc_value_is_string(value)) {
    gchar* raw = jsc_value_to_string(value);
    result = raw;
    g_free(raw);
  }
  g_object_unref(value);
  return result;
}

// Each element of an array value (nothing for anything else).
template <typename Each>
void forEach(JSCValue* array, Each each) {
  if (!jsc_value_is_array(array)) return;
  JSCValue* length = jsc_value_object_get_property(array, "length");
  const int count = jsc_value_to_int32(length);
  g_object_unref(length);
  for (int i = 0; i < count; ++i) {
    JSCValue* item = jsc_value_object_get_property_at_index(array, static_cast<guint>(i));
    each(item);
    g_object_unref(item);
  }
}

JSCValue* device(JSCValue* reply, const std::string& id, JSCValue* known, JSCValue* stats, JSCValue* connections) {
  JSCContext* context = jsc_value_get_context(reply);
  JSCValue* result = newObject(context);
  setProperty(result, "id", newString(reply, id));
  std::string name;
  forEach(known, [&](JSCValue* entry) {
    if (text(entry, "deviceID") == id) name = text(entry, "name");
  });
  setProperty(result, "name", newString(reply, name));
  JSCValue* connection = member(connections, id.c_str());
  JSCValue* connected = member(connection, "connected");
  setProperty(result, "connected", jsc_value_new_boolean(context, jsc_value_to_boolean(connected)));
  JSCValue* stat = member(stats, id.c_str());
  setProperty(result, "lastSeen", newString(reply, text(stat, "lastSeen")));
  for (JSCValue* value : {connection, connected, stat}) g_object_unref(value);
  return result;
}

enum Part { kStatus, kFolders, kDevices, kStats, kConnections, kParts };
constexpr std::array<const char*, kParts> kPaths = {"/rest/system/status", "/rest/config/folders",
                                                    "/rest/config/devices", "/rest/stats/device",
                                                    "/rest/system/connections"};

// The five answers, gathered into the reply the page reads.
struct StatusCall {
  ScriptReply reply;
  SyncthingGui gui;
  bool installed;
  int waiting = kParts;
  bool failed = false;
  std::array<std::string, kParts> bodies;

  void answer() {
    if (failed) {
      reply.succeed([&](JSCValue* value) { notRunning(value); });
      return;
    }
    reply.succeed([&](JSCValue* value) {
      JSCContext* context = jsc_value_get_context(value);
      std::array<JSCValue*, kParts> parts{};
      for (int i = 0; i < kParts; ++i) parts[i] = parse(context, bodies[i]);
      JSCValue* connections = member(parts[kConnections], "connections");
      const std::string myId = text(parts[kStatus], "myID");
      setProperty(value, "running", jsc_value_new_boolean(context, TRUE));
      setProperty(value, "installed", jsc_value_new_boolean(context, TRUE));
      setProperty(value, "myId", newString(value, myId));
      setProperty(value, "guiUrl", newString(value, gui.url));
      JSCValue* folders = jsc_value_new_array(context, G_TYPE_NONE);
      guint index = 0;
      forEach(parts[kFolders], [&](JSCValue* folder) {
        JSCValue* entry = newObject(context);
        for (const char* name : {"id", "label", "path"}) setProperty(entry, name, newString(value, text(folder, name)));
        JSCValue* devices = jsc_value_new_array(context, G_TYPE_NONE);
        guint count = 0;
        JSCValue* shared = member(folder, "devices");
        forEach(shared, [&](JSCValue* member) {
          const std::string id = text(member, "deviceID");
          if (id == myId) return;
          JSCValue* item = device(value, id, parts[kDevices], parts[kStats], connections);
          jsc_value_object_set_property_at_index(devices, count++, item);
          g_object_unref(item);
        });
        g_object_unref(shared);
        setProperty(entry, "devices", devices);
        jsc_value_object_set_property_at_index(folders, index++, entry);
        g_object_unref(entry);
      });
      setProperty(value, "folders", folders);
      g_object_unref(connections);
      for (JSCValue* part : parts) g_object_unref(part);
    });
  }

  void notRunning(JSCValue* value) const {
    JSCContext* context = jsc_value_get_context(value);
    setProperty(value, "running", jsc_value_new_boolean(context, FALSE));
    setProperty(value, "installed", jsc_value_new_boolean(context, installed));
  }
};

std::string folderId(const std::string& budget) {
  if (isSyncId(budget)) return "tallybook-" + budget.substr(0, 8);
  gchar* random = g_strdup_printf("%08x", g_random_int());
  std::string id = std::string("tallybook-") + random;
  g_free(random);
  return id;
}

// The new folder's configuration, shared with every device in `devicesJson`.
std::string folderConfig(const std::string& id, const std::string& label, const std::string& path,
                         const std::string& devicesJson) {
  JSCContext* context = jsc_context_new();
  JSCValue* known = parse(context, devicesJson);
  JSCValue* folder = newObject(context);
  setProperty(folder, "id", newString(folder, id));
  setProperty(folder, "label", newString(folder, label));
  setProperty(folder, "path", newString(folder, path));
  setProperty(folder, "type", newString(folder, "sendreceive"));
  JSCValue* devices = jsc_value_new_array(context, G_TYPE_NONE);
  guint count = 0;
  forEach(known, [&](JSCValue* device) {
    JSCValue* entry = newObject(context);
    setProperty(entry, "deviceID", newString(entry, text(device, "deviceID")));
    jsc_value_object_set_property_at_index(devices, count++, entry);
    g_object_unref(entry);
  });
  setProperty(folder, "devices", devices);
  gchar* json = jsc_value_to_json(folder, 0);
  std::string result = json ? json : "{}";
  g_free(json);
  g_object_unref(folder);
  g_object_unref(known);
  g_object_unref(context);
  return result;
}

bool succeeded(guint status) { return status >= 200 && status < 300; }

}  // namespace

void syncthingStatus(ScriptReply reply) {
  const std::optional<SyncthingGui> gui = findGui();
  auto* call = new StatusCall{std::move(reply), gui.value_or(SyncthingGui{}), installed() || gui.has_value(), kParts, false, {}};
  if (!gui) {
    call->failed = true;
    call->answer();
    delete call;
    return;
  }
  for (int part = 0; part < kParts; ++part) {
    tallybook::call(*gui, "GET", kPaths[part], "", [call, part](std::optional<std::string> body, guint status) {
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
}

void syncthingShare(ScriptReply reply, const std::string& folder, const std::string& label, const std::string& budget) {
  const std::optional<SyncthingGui> gui = findGui();
  if (!gui) {
    reply.fail("unavailable", "Syncthing's configuration was not found");
    return;
  }
  auto shared = std::make_shared<ScriptReply>(std::move(reply));
  const std::string id = folderId(budget);
  call(*gui, "GET", "/rest/config/devices", "", [=, gui = *gui](std::optional<std::string> devices, guint status) {
    if (!devices || !succeeded(status)) {
      shared->fail("unavailable", "Syncthing did not answer");
      return;
    }
    const std::string config = folderConfig(id, label, folder, *devices);
    call(gui, "POST", "/rest/config/folders", config, [=](std::optional<std::string> body, guint status) {
      if (!body) {
        shared->fail("unavailable", "Syncthing did not answer");
      } else if (!succeeded(status)) {
        shared->fail("io", "Syncthing refused the folder (" + std::to_string(status) + "): " + *body);
      } else {
        shared->succeed([&](JSCValue* value) { setProperty(value, "id", newString(value, id)); });
      }
    });
  });
}

void syncthingOpen(ScriptReply reply) {
  const std::optional<SyncthingGui> gui = findGui();
  if (!gui) {
    reply.fail("unavailable", "Syncthing's configuration was not found");
    return;
  }
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(gui->url.c_str(), nullptr, &error)) {
    reply.succeed();
  } else {
    reply.fail("io", error->message);
    g_error_free(error);
  }
}

}  // namespace tallybook
