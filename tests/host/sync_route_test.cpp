/*
 * Tests the sync route. parseSyncRequest turns a method, a /sync/<budget>/<device>/<name> path and
 * the request's origin and referer into a SyncFileRequest, or throws Refused. answerSyncRequest
 * carries such a request through a SyncFolder into a SchemeResponse. Successes return raw bytes or
 * an empty 204. Every failure is a JSON body naming the folder's error code, with a status that
 * depends on that code.
 */
#include "sync_route.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace tallybook {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBudget = "0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d";
constexpr std::string_view kDevice = "11111111-2222-4333-8444-555555555555";
constexpr std::string_view kPeer = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

// Builds kSyncRoute followed by budget, device and name, the only path shape parseSyncRequest
// takes.
std::string route(std::string_view device, std::string_view name = "000000000001.update") {
  return std::string(kSyncRoute) + std::string(kBudget) + "/" + std::string(device) + "/" + std::string(name);
}

std::string bodyOf(const SchemeResponse& response) { return {response.body.begin(), response.body.end()}; }

TEST(SyncRouteTest, OnlyThePagesOwnRequestsOfThreeNamesAreTaken) {
  struct Case {
    std::string_view method;
    std::string path;
    RequestSource source;
    std::optional<SyncMethod> taken;
  };
  const std::string own = route(kDevice);
  // A request is taken only with GET, PUT or DELETE in exactly that case, exactly three segments
  // after the route, and a source that is empty or the app's own origin. A worker whose referer
  // lies under the app counts as the page's own; a look-alike host or about:blank does not.
  const Case cases[] = {
      {"GET", own, {}, SyncMethod::Read},
      {"PUT", own, {}, SyncMethod::Write},
      {"DELETE", own, {}, SyncMethod::Remove},
      {"GET", own, {"tallybook://localhost", "tallybook://localhost/_app/immutable/workers/worker.js"}, SyncMethod::Read},
      {"POST", own, {}, std::nullopt},
      {"HEAD", own, {}, std::nullopt},
      {"OPTIONS", own, {}, std::nullopt},
      {"put", own, {}, std::nullopt},
      // Another origin: a cross-origin PUT carries Origin "null" from about:blank, a no-cors GET only its Referer.
      {"PUT", own, {"null", "about:blank"}, std::nullopt},
      {"GET", own, {"", "about:blank"}, std::nullopt},
      {"GET", own, {"tallybook://localhost.example", ""}, std::nullopt},
      {"GET", own, {"", "tallybook://localhostx/"}, std::nullopt},
      {"GET", "/sync", {}, std::nullopt},
      {"GET", "/sync/" + std::string(kBudget) + "/" + std::string(kDevice), {}, std::nullopt},
      {"GET", own + "/more", {}, std::nullopt},
      {"GET", "/sync//" + std::string(kDevice) + "/1.update", {}, SyncMethod::Read},  // the folder refuses the empty name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + std::string(c.source.origin) + " " + std::string(c.source.referer));
    try {
      // A refused request throws SyncFolderError with Refused, so each case ends either in the try
      // with its expected method or in the catch.
      const SyncFileRequest request = parseSyncRequest(c.method, c.path, c.source);
      ASSERT_TRUE(c.taken.has_value());
      EXPECT_EQ(request.method, *c.taken);
    } catch (const SyncFolderError& error) {
      EXPECT_FALSE(c.taken.has_value());
      EXPECT_EQ(error.error(), SyncError::Refused);
    }
  }
  // Parsing checks only the shape: a peer's device and a short update name pass here, and the
  // folder decides later what may be written.
  const SyncFileRequest request = parseSyncRequest("PUT", route(kPeer, "7.update"), {});
  EXPECT_EQ(request.budget, kBudget);
  EXPECT_EQ(request.device, kPeer);
  EXPECT_EQ(request.name, "7.update");
  // isSyncPath matches /sync itself and anything under /sync/, but not a longer segment starting
  // with sync or a sync folder deeper in the path.
  EXPECT_TRUE(isSyncPath("/sync/x"));
  EXPECT_TRUE(isSyncPath("/sync"));
  EXPECT_FALSE(isSyncPath("/syncing"));
  EXPECT_FALSE(isSyncPath("/_app/sync/x"));
}

class SyncRouteFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sync-route-XXXXXX";
    base_ = mkdtemp(pattern);
    // The folder root is Sync under the temporary base, so files land at
    // Sync/<budget>/<device>/<name>.
    folder_.emplace((base_ / "Sync").string(), std::string(kDevice));
  }
  void TearDown() override { fs::remove_all(base_); }

  SchemeResponse send(std::string_view method, const std::string& path, std::string_view body = {}) {
    // Passes an empty source, which parsing treats as the page's own.
    return answerSyncRequest(&*folder_, method, path, {}, body);
  }

  fs::path base_;
  std::optional<SyncFolder> folder_;
};

TEST_F(SyncRouteFolderTest, WritesReadsAndRemovesFilesAsBytes) {
  // Nine bytes including a NUL and a byte that is not valid UTF-8, which must come back unchanged.
  const std::string bytes("\0\xff\x01update", 9);
  const SchemeResponse written = send("PUT", route(kDevice), bytes);
  EXPECT_EQ(written.status, 204);
  EXPECT_TRUE(written.body.empty());

  const SchemeResponse read = send("GET", route(kDevice));
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(bodyOf(read), bytes);
  // Header names are matched whatever their case, as the lower-case content-type lookup shows;
  // nosniff and no-store keep the browser from guessing the type or caching the file.
  EXPECT_EQ(read.header("content-type"), "application/octet-stream");
  EXPECT_EQ(read.header("Cache-Control"), "no-store");
  EXPECT_EQ(read.header("Access-Control-Allow-Origin"), kOrigin);
  EXPECT_EQ(read.header("X-Content-Type-Options"), "nosniff");

  EXPECT_EQ(send("DELETE", route(kDevice)).status, 204);
  EXPECT_FALSE(fs::exists(base_ / "Sync" / kBudget / kDevice / "000000000001.update"));
}

TEST_F(SyncRouteFolderTest, FailuresAreJsonWithTheFoldersCode) {
  struct Case {
    std::string_view method;
    std::string path;
    int status;
    std::string_view code;
  };
  // Missing gives 404 and Refused gives 403. A name with encoded slashes, a ".." device and an
  // unsupported method are all refused.
  const Case cases[] = {
      {"GET", route(kDevice), 404, "missing"},
      {"PUT", route(kPeer), 403, "refused"},        // another device's folder
      {"DELETE", route(kPeer), 403, "refused"},
      {"GET", route(kDevice, "..%2f..%2fx.update"), 403, "refused"},
      {"GET", route("..", "1.update"), 403, "refused"},
      {"PATCH", route(kDevice), 403, "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const SchemeResponse response = send(c.method, c.path, "x");
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.header("content-type"), "application/json");
    EXPECT_EQ(response.header("X-Content-Type-Options"), "nosniff");
    // Only the start of the body is fixed, because the message carries host detail.
    EXPECT_TRUE(bodyOf(response).starts_with("{\"error\":\"" + std::string(c.code) + "\",\"message\":\"")) << bodyOf(response);
  }
  // The refused PUT to the peer's folder created no folder for it.
  EXPECT_FALSE(fs::exists(base_ / "Sync" / kBudget / kPeer));
}

TEST_F(SyncRouteFolderTest, SaysWhenNoFolderIsOpenAndRefusesTooLargeFiles) {
  // A null folder means none is open: 409 with a fixed not-open body.
  const SchemeResponse closed = answerSyncRequest(nullptr, "GET", route(kDevice), {}, {});
  EXPECT_EQ(closed.status, 409);
  EXPECT_EQ(bodyOf(closed), R"({"error":"not-open","message":"no sync folder is open"})");

  // A body one byte over kMaxUpdateSize gives 413 and writes no file.
  const SchemeResponse tooLarge = send("PUT", route(kDevice), std::string(kMaxUpdateSize + 1, 'x'));
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_TRUE(bodyOf(tooLarge).starts_with(R"({"error":"too-large")"));
  EXPECT_FALSE(fs::exists(base_ / "Sync" / kBudget / kDevice / "000000000001.update"));
}

TEST(SyncRouteFailureTest, TheHostsDetailIsEscapedIntoValidJson) {
  const SchemeResponse response = syncFailure(SyncFolderError(SyncError::Io, std::string("a \"b\"\\ \n\x01 \xff", 12)));
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(bodyOf(response), "{\"error\":\"io\",\"message\":\"a \\\"b\\\"\\\\ \\u000a\\u0001 \xef\xbf\xbd\"}");
}

}  // namespace
}  // namespace tallybook
