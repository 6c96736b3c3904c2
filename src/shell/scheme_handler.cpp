#include "scheme_handler.hpp"

#include "scheme_response.hpp"

#include <libsoup/soup.h>

#include <string>

namespace tallybook {
namespace {

struct Job {
  const AssetBundle* bundle;
  std::string url;
  SchemeResponse response;
};

// Lookup and decompression run on GLib's worker pool.
void answerInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<Job*>(data);
  job->response = respondToRequest(*job->bundle, job->url);
  g_task_return_boolean(task, TRUE);
}

// WebKit objects are only touched back on the main thread.
void finishOnMainThread(GObject*, GAsyncResult* result, gpointer userData) {
  auto* request = WEBKIT_URI_SCHEME_REQUEST(userData);
  auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
  auto* body = new std::vector<std::uint8_t>(std::move(job->response.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer b) { delete static_cast<std::vector<std::uint8_t>*>(b); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, job->response.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, std::string(job->response.header("content-type")).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : job->response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);

  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
  g_object_unref(request);
}

void onRequest(WebKitURISchemeRequest* request, gpointer userData) {
  auto* job = new Job{static_cast<const AssetBundle*>(userData), webkit_uri_scheme_request_get_uri(request), {}};
  GTask* task = g_task_new(nullptr, nullptr, finishOnMainThread, g_object_ref(request));
  g_task_set_task_data(task, job, [](gpointer j) { delete static_cast<Job*>(j); });
  g_task_run_in_thread(task, answerInThread);
  g_object_unref(task);
}

}  // namespace

void registerSchemeHandler(WebKitWebContext* context, const AssetBundle& bundle) {
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), onRequest, const_cast<AssetBundle*>(&bundle), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tallybook
