#pragma once

#include "scheme_response.hpp"
#include "sync_folder.hpp"

#include <string>
#include <string_view>

namespace tallybook {

// The sync folder's update files on the page's origin:
// `/sync/<budget>/<device>/<name>`. GET reads a file, PUT writes it, DELETE
// removes it. The bytes are the request's or the response's body, so the
// page's sync worker reaches them with fetch and they never pass through the
// page's thread as text.
inline constexpr std::string_view kSyncRoute = "/sync/";

// Whether a request path (see `requestPath`) is the sync folder's rather than the bundle's.
bool isSyncPath(std::string_view path);

enum class SyncMethod { Read, Write, Remove };

// Who sent a request, as its headers say (empty when absent). WebKit sends
// neither Origin nor Referer's origin other than the page's for the page's own
// requests; another origin's carry it, and a PUT or DELETE from one always
// has its Origin.
struct RequestSource {
  std::string_view origin;
  std::string_view referer;
};

struct SyncFileRequest {
  SyncMethod method;
  std::string budget;
  std::string device;
  std::string name;
};

// What a request asks, or a SyncFolderError (refused): another origin, another
// method, a path not of three names. The names themselves are the folder's to check.
SyncFileRequest parseSyncRequest(std::string_view method, std::string_view path, RequestSource source);

// Runs a request on `folder` (null when none is open): the file's bytes, an
// empty 204, or `{"error": code, "message": detail}` with a non-2xx status.
SchemeResponse answerSyncRequest(const SyncFolder* folder, std::string_view method, std::string_view path,
                                 RequestSource source, std::string_view body);

// The answer for a failure met before the folder was reached.
SchemeResponse syncFailure(const SyncFolderError& error);

}  // namespace tallybook
