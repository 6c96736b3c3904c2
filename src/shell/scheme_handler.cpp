/*
 * Answers every request on the app's scheme off the main thread. onRequest gathers what the answer
 * needs into a Job: the URL and bundle, and for sync paths also the method, Origin, Referer, body
 * stream and the view's current sync folder. It then runs answerInThread on GLib's worker pool.
 * answer serves the path from the bundle or passes it to answerSyncRequest, turning sync errors
 * into failure responses. finishOnMainThread wraps the response's bytes, status, content type and
 * headers into a WebKit response and finishes the request.
 */
#include "scheme_handler.hpp"

#include "scheme_response.hpp"
#include "sync_bridge.hpp"
#include "sync_route.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

namespace tallybook {
namespace {

// Owned by the GTask as its task data and deleted when the task is freed.
struct Job {
  const AssetBundle* bundle = nullptr;
  std::string url;
  // A request on the sync route: what the folder needs to answer it. The
  // requesting view's folder is taken here, on the main thread, where the
  // bridge changes it.
  std::string method;
  std::string origin;
  std::string referer;
  // Job holds a reference to the stream and drops it in its destructor.
  GInputStream* body = nullptr;
  // Shared, so the folder outlives a close or reopen done through the bridge while this request is
  // in flight.
  std::shared_ptr<const SyncFolder> folder;
  SchemeResponse response{};

  ~Job() {
    if (body) g_object_unref(body);
  }
};

// A request's body up to one byte over the update limit, enough for the folder to refuse it.
std::string readBody(GInputStream* stream) {
  std::string body;
  if (!stream) return body;
  // The body is read in 1 MiB steps.
  constexpr std::size_t kChunk = 1 << 20;
  for (;;) {
    const std::size_t filled = body.size();
    body.resize(filled + kChunk);
    gsize got = 0;
    const gboolean ok = g_input_stream_read_all(stream, body.data() + filled, kChunk, &got, nullptr, nullptr);
    body.resize(filled + got);
    // A read error becomes an Io sync failure, which answer turns into a response.
    if (!ok) throw SyncFolderError(SyncError::Io, "could not read the request's body");
    // A short read means the stream ended. For example, a 2.5 MiB body reads 1 MiB, 1 MiB, then
    // 0.5 MiB and returns. Reading also stops once the size passes kMaxUpdateSize, without reading
    // the rest of the stream.
    if (got < kChunk || body.size() > kMaxUpdateSize) return body;
  }
}

SchemeResponse answer(const Job& job) {
  const std::string_view path = requestPath(job.url);
  // Bundle requests never touch the body stream.
  if (!isSyncPath(path)) return respondToRequest(*job.bundle, job.url);
  try {
    return answerSyncRequest(job.folder.get(), job.method, path, {job.origin, job.referer}, readBody(job.body));
  } catch (const SyncFolderError& error) {
    return syncFailure(error);
  } catch (const std::bad_alloc&) {
    return syncFailure(SyncFolderError(SyncError::Io, "out of memory"));
  }
}

// Lookup and decompression, or the sync folder's file work, run on GLib's worker pool.
void answerInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<Job*>(data);
  // The response goes into the job; the task only reports that it finished, and the result is read
  // from the task data on the main thread.
  job->response = answer(*job);
  g_task_return_boolean(task, TRUE);
}

// WebKit objects are only touched back on the main thread.
void finishOnMainThread(GObject*, GAsyncResult* result, gpointer userData) {
  g_autoptr(WebKitURISchemeRequest) request = WEBKIT_URI_SCHEME_REQUEST(userData);  // onRequest's reference
  auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
  // The body moves onto the heap, and the GBytes frees it when WebKit is done, so the bytes are
  // not copied.
  auto* body = new std::vector<std::uint8_t>(std::move(job->response.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer b) { delete static_cast<std::vector<std::uint8_t>*>(b); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);

  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, job->response.status, nullptr);
  // The content type is set from the same header map that is also copied in full below.
  const std::string_view type = job->response.header("content-type");
  if (!type.empty()) webkit_uri_scheme_response_set_content_type(response, std::string(type).c_str());
  g_autoptr(SoupMessageHeaders) headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : job->response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The response takes ownership of the header set, hence the stolen pointer.
  webkit_uri_scheme_response_set_http_headers(response, g_steal_pointer(&headers));  // the response takes them
  webkit_uri_scheme_request_finish_with_response(request, response);
}

std::string headerOf(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

void onRequest(WebKitURISchemeRequest* request, gpointer userData) {
  auto* job = new Job;
  job->bundle = static_cast<const AssetBundle*>(userData);
  job->url = webkit_uri_scheme_request_get_uri(request);
  if (isSyncPath(requestPath(job->url))) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    // A request without a method is treated as GET.
    job->method = method ? method : "GET";
    job->origin = headerOf(request, "Origin");
    job->referer = headerOf(request, "Referer");
    job->body = webkit_uri_scheme_request_get_http_body(request);
    // The folder is read here on the main thread. It is null when there is no view or no folder is
    // open.
    job->folder = view ? syncFolderOf(view) : nullptr;
  }
  // finishOnMainThread takes over the request's reference.
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, finishOnMainThread, g_object_ref(request));
  g_task_set_task_data(task, job, [](gpointer j) { delete static_cast<Job*>(j); });
  g_task_run_in_thread(task, answerInThread);
}

}  // namespace

void registerSchemeHandler(WebKitWebContext* context, const AssetBundle& bundle) {
  const std::string scheme(kScheme);
  // Only a pointer to the bundle is kept, with no destroy notify, so the bundle must outlive the
  // context.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), onRequest, const_cast<AssetBundle*>(&bundle), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure scheme gives the page a secure context, as the header comment notes.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tallybook
