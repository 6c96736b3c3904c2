/*
 * Serves the page's sync file requests on the private scheme. A request is refused unless its
 * Origin and Referer are absent or on the page's own origin. The method and path are then parsed
 * into a budget, device and file name, and the matching SyncFolder call runs. Each SyncFolderError
 * becomes a JSON error body whose status and code follow the error kind. Every answer carries
 * no-store and nosniff.
 */
#include "sync_route.hpp"

#include "json.hpp"
#include "utf8.hpp"

namespace tallybook {
namespace {

[[noreturn]] void refuse(const std::string& detail) { throw SyncFolderError(SyncError::Refused, detail); }

// Only GET, PUT and DELETE are known. Anything else is refused, with the method made valid UTF-8
// before it enters the message.
SyncMethod methodOf(std::string_view method) {
  if (method == "GET") return SyncMethod::Read;
  if (method == "PUT") return SyncMethod::Write;
  if (method == "DELETE") return SyncMethod::Remove;
  refuse("method not allowed: " + toValidUtf8(method));
}

// ReadOnly becomes 409 and NoSpace 507, for example; the last return covers a value outside the
// named cases.
int statusFor(SyncError error) {
  switch (error) {
    case SyncError::Refused: return 403;
    case SyncError::Missing: return 404;
    case SyncError::TooLarge: return 413;
    case SyncError::ReadOnly: return 409;
    case SyncError::NoSpace: return 507;
    case SyncError::Io: return 500;
  }
  return 500;
}

// Never cached: a peer may replace a file under the same name. Never sniffed:
// a peer's file is bytes, whatever they look like.
SchemeResponse baseResponse(int status) {
  return {status,
          {{"Access-Control-Allow-Origin", std::string(kOrigin)},
           {"Content-Security-Policy", std::string(kContentSecurityPolicy)},
           {"Cache-Control", "no-store"},
           {"X-Content-Type-Options", "nosniff"}},
          {}};
}

SchemeResponse failure(int status, std::string_view code, std::string_view message) {
  SchemeResponse response = baseResponse(status);
  response.headers.emplace_back("content-type", "application/json");
  // Both parts are escaped by jsonString, so a message holding a path with quotes or control
  // characters keeps the body valid JSON.
  const std::string json = "{\"error\":" + jsonString(code) + ",\"message\":" + jsonString(message) + "}";
  response.body.assign(json.begin(), json.end());
  return response;
}

bool fromPage(RequestSource source) {
  // A missing header counts as a match, so only a header naming another origin refuses the
  // request.
  const bool origin = source.origin.empty() || source.origin == kOrigin;
  const bool referer = source.referer.empty() || source.referer.starts_with(std::string(kOrigin) + "/");
  return origin && referer;
}

}  // namespace

// The bare /sync is claimed as well as anything under kSyncRoute.
bool isSyncPath(std::string_view path) { return path.starts_with(kSyncRoute) || path == "/sync"; }

SyncFileRequest parseSyncRequest(std::string_view method, std::string_view path, RequestSource source) {
  // The origin check comes before the method and path, so a foreign request is refused whatever it
  // asks for.
  if (!fromPage(source)) refuse("request from another origin: " + toValidUtf8(source.origin) + " " + toValidUtf8(source.referer));
  const SyncMethod kind = methodOf(method);
  if (!path.starts_with(kSyncRoute)) refuse("not a sync file: " + toValidUtf8(path));
  path.remove_prefix(kSyncRoute.size());
  // Exactly two slashes must follow the route: a/b/c gives three parts, while a/b and a/b/c/d are
  // refused. Empty parts such as a//c pass here and fail SyncFolder's name checks.
  const std::size_t first = path.find('/');
  const std::size_t second = first == std::string_view::npos ? first : path.find('/', first + 1);
  if (second == std::string_view::npos || path.find('/', second + 1) != std::string_view::npos)
    refuse("not <budget>/<device>/<name>: " + toValidUtf8(path));
  // The parts are copied, so the request no longer depends on the caller's path buffer.
  return {kind, std::string(path.substr(0, first)), std::string(path.substr(first + 1, second - first - 1)),
          std::string(path.substr(second + 1))};
}

SchemeResponse answerSyncRequest(const SyncFolder* folder, std::string_view method, std::string_view path,
                                 RequestSource source, std::string_view body) {
  try {
    const SyncFileRequest request = parseSyncRequest(method, path, source);
    // Parsing comes first, so a malformed or foreign request gets 403 even when no folder is open.
    if (!folder) return failure(409, "not-open", "no sync folder is open");
    if (request.method == SyncMethod::Read) {
      // The file is copied into the body; a write takes the request body as it is.
      const std::string data = folder->read(request.budget, request.device, request.name);
      SchemeResponse response = baseResponse(200);
      response.headers.emplace_back("content-type", "application/octet-stream");
      response.body.assign(data.begin(), data.end());
      return response;
    }
    if (request.method == SyncMethod::Write) {
      folder->write(request.budget, request.device, request.name, body);
    } else {
      folder->remove(request.budget, request.device, request.name);
    }
    // Write and remove answer 204 with no body.
    return baseResponse(204);
  } catch (const SyncFolderError& error) {
    return syncFailure(error);
  } catch (const std::bad_alloc&) {
    // Running out of memory, for instance while copying a large file into the body, answers 500
    // with the io code.
    return failure(500, "io", "out of memory");
  }
}

// The exception's text becomes the message, and the code comes from syncErrorCode.
SchemeResponse syncFailure(const SyncFolderError& error) {
  return failure(statusFor(error.error()), syncErrorCode(error.error()), error.what());
}

}  // namespace tallybook
