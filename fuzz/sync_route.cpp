// Any request on the sync route: it succeeds only as the page's own GET, PUT
// or DELETE of a name in the layout (a change only in this device's folder),
// every failure is JSON with a known code, and nothing lands outside the folder.
#include "fields.hpp"
#include "sync_names.hpp"
#include "sync_route.hpp"
#include "utf8.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

using namespace tallybook;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDevice = "11111111-2222-4333-8444-555555555555";

const fs::path& parent() {
  static const fs::path folder = fuzz::freshFolder("/tmp/fuzz-sync-route-XXXXXX");
  return folder;
}

// True only for kSyncRoute followed by budget/device/name, each passing its check; with `own`, the
// device must also be kDevice. For "B/D/N" after the prefix, first is 1 and second is 3, giving B,
// D and N.
bool inLayout(std::string_view path, bool own) {
  if (!path.starts_with(kSyncRoute)) return false;
  path.remove_prefix(kSyncRoute.size());
  const std::size_t first = path.find('/');
  // With no first slash, second stays npos and the path is rejected.
  const std::size_t second = first == std::string_view::npos ? first : path.find('/', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view device = path.substr(first + 1, second - first - 1);
  return isSyncId(path.substr(0, first)) && isSyncId(device) && isUpdateName(path.substr(second + 1)) &&
         (!own || device == kDevice);
}

// A failure body must be valid UTF-8 without control bytes, start with one of the known error
// codes and a message key, and end with a closing quote and brace.
bool knownFailure(const std::string& body) {
  if (toValidUtf8(body) != body || !body.ends_with("\"}")) return false;
  for (const char c : body) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  for (const char* code : {"refused", "missing", "too-large", "read-only", "no-space", "io", "not-open"}) {
    if (body.starts_with(std::string("{\"error\":\"") + code + "\",\"message\":\"")) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Four length-prefixed fields come first; whatever remains is the request body.
  const std::string_view method = fuzz::take(input);
  const std::string_view path = fuzz::take(input);
  const std::string_view origin = fuzz::take(input);
  const std::string_view referer = fuzz::take(input);
  // The folder is built once, and its files persist from one input to the next.
  static const SyncFolder folder((parent() / "root").string(), std::string(kDevice));

  const SchemeResponse response = answerSyncRequest(&folder, method, path, {origin, referer}, input);
  const std::string body(response.body.begin(), response.body.end());
  // An absent origin or referer still counts as the page's own.
  const bool fromPage = (origin.empty() || origin == kOrigin) && (referer.empty() || referer.starts_with("tallybook://localhost/"));
  if (response.status == 200 || response.status == 204) {
    // Reads may name any device in the layout, while writes must stay in this device's folder.
    const bool write = method == "PUT" || method == "DELETE";
    if (!fromPage || !(method == "GET" || write) || !inLayout(path, write)) std::abort();
  } else if (!knownFailure(body)) {
    std::abort();
  }
  // Anything beside root in the parent would mean a write escaped the folder.
  for (const auto& entry : fs::directory_iterator(parent())) {
    if (entry.path().filename() != "root") std::abort();
  }
  return 0;
}
