/*
 * Tests the name rules of the sync layout and SyncFolder, which keeps budget folders of per-device
 * folders of update files under a root in a temporary base. isSyncId, isUpdateName and
 * isTemporaryName decide which names are accepted. SyncFolder reads every device's files but
 * writes and removes only in the folder of the device it was opened as. Failures arrive as
 * SyncFolderError carrying a SyncError, which errorOf extracts. Permission cases go through
 * unprivileged so they still apply when the suite runs as root.
 */
#include "sync_folder.hpp"
#include "sync_names.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tallybook {
namespace {

namespace fs = std::filesystem;

// Lowercase ids in the dashed UUID shape: kDevice is the device the folder is opened as, and kPeer
// is another device whose files may only be read.
constexpr std::string_view kBudget = "0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d";
constexpr std::string_view kDevice = "11111111-2222-4333-8444-555555555555";
constexpr std::string_view kPeer = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

TEST(SyncNamesTest, AcceptsOnlyTheLayoutsNames) {
  struct Case {
    std::string_view name;
    bool id;
    bool update;
  };
  // Ids must be lowercase hex in the 8-4-4-4-12 dash layout. Update names are one to fifteen
  // decimal digits then .update, so leading zeros pass and the 16-digit name fails. Any slash, dot
  // entry, extra suffix, capital letter or embedded NUL fails both checks.
  const Case cases[] = {
      {kBudget, true, false},
      {"0B6F1C9E-3D2A-4F5B-8C7D-9E0F1A2B3C4D", false, false},  // upper case
      {"0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4", false, false},   // one short
      {"0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d0", false, false},
      {"0b6f1c9e3d2a-4f5b-8c7d-9e0f1a2b3c4d-", false, false},  // dashes moved
      {"0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4g", false, false},
      {"000000000007.update", false, true},
      {"0.update", false, true},
      {"999999999999999.update", false, true},
      {"1000000000000000.update", false, false},  // 16 digits
      {".update", false, false},
      {"7.update.tmp", false, false},
      {".7.update.tmp-0a1b2c", false, false},
      {"7.Update", false, false},
      {"-7.update", false, false},
      {"../7.update", false, false},
      {"a/7.update", false, false},
      {"..", false, false},
      {".", false, false},
      {"", false, false},
      {std::string_view("7\0.update", 9), false, false},
      {"7.update/", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSyncId(c.name), c.id) << c.name;
    EXPECT_EQ(isUpdateName(c.name), c.update) << c.name;
  }
}

TEST(SyncNamesTest, KnowsAWritesTemporary) {
  // A writer's temporary is a dot, an update name, .tmp- and exactly twelve lowercase hex digits;
  // other dot files and other suffix lengths do not match.
  const std::pair<std::string_view, bool> cases[] = {
      {".000000000007.update.tmp-0a1b2c3d4e5f", true},
      {".7.update.tmp-0a1b2c3d4e5f", true},
      {"000000000007.update.tmp-0a1b2c3d4e5f", false},  // no dot first
      {".000000000007.update.tmp-0a1b2c3d4e5", false},   // one digit short
      {".000000000007.update.tmp-0A1B2C3D4E5F", false},
      {".notes.txt.tmp-0a1b2c3d4e5f", false},
      {".000000000007.update", false},
      {".tmp-0a1b2c3d4e5f", false},
  };
  for (const auto& [name, temporary] : cases) EXPECT_EQ(isTemporaryName(name), temporary) << name;
}

class SyncFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sync-folder-XXXXXX";
    base_ = mkdtemp(pattern);
    // Only the parent Sync folder is made, so constructing SyncFolder must itself create
    // Tallybook.
    fs::create_directory(base_ / "Sync");
  }
  void TearDown() override {
    // Adds owner rights back to base_ so remove_all can enter and delete it after a test took them
    // away.
    fs::permissions(base_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(base_);
  }

  fs::path root() const { return base_ / "Sync" / "Tallybook"; }
  fs::path deviceFolder(std::string_view device) const { return root() / kBudget / device; }
  // Every call constructs a new SyncFolder on the same root, which is how a test opens the folder
  // again as after a restart.
  SyncFolder open() const { return SyncFolder(root(), std::string(kDevice)); }

  static void put(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  // Runs operation and returns the SyncError it throws. If nothing is thrown, the test is marked
  // failed and Io is returned only so there is a value.
  static SyncError errorOf(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const SyncFolderError& error) {
      return error.error();
    }
    ADD_FAILURE() << "no error";
    return SyncError::Io;
  }

  // Runs `checks` as a user that file permissions apply to: root ignores
  // them, so under root they run in a child process as nobody.
  void unprivileged(const std::function<void()>& checks) const {
    if (geteuid() != 0) return checks();
    const pid_t child = fork();
    if (child == 0) {
      // In the child, everything under base_ is given to uid and gid 65534 so the dropped user
      // owns it and owner permission bits apply to it; lchown changes links themselves, not their
      // targets.
      for (const auto& entry : fs::recursive_directory_iterator(base_)) (void)!lchown(entry.path().c_str(), 65534, 65534);
      (void)!chown(base_.c_str(), 65534, 65534);
      // The group is dropped before the user, because after setuid a non-root process can no
      // longer change its group; exit status 2 marks a failed drop.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      checks();
      // The child's test failures never reach the parent's results, so they come back through the
      // exit status checked after waitpid; _exit skips the child's copy of static destructors and
      // test teardown.
      _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged checks failed";
  }

  fs::path base_;
};

TEST_F(SyncFolderTest, CreatesTheFolderAndRoundTripsAnUpdate) {
  const SyncFolder folder = open();
  EXPECT_TRUE(fs::is_directory(root()));
  EXPECT_TRUE(folder.budgets().empty());
  EXPECT_TRUE(folder.list(kBudget).empty());

  // Content is bytes: the embedded NUL must survive the round trip, and a second write replaces
  // the file rather than appending.
  folder.write(kBudget, kDevice, "000000000001.update", std::string("a\0b", 3));
  EXPECT_EQ(folder.read(kBudget, kDevice, "000000000001.update"), std::string("a\0b", 3));
  EXPECT_EQ(folder.budgets(), std::vector<std::string>{std::string(kBudget)});
  folder.write(kBudget, kDevice, "000000000001.update", "replaced");
  EXPECT_EQ(folder.read(kBudget, kDevice, "000000000001.update"), "replaced");

  folder.remove(kBudget, kDevice, "000000000001.update");
  EXPECT_TRUE(folder.list(kBudget).empty());
  // Removing or reading a file that is gone reports Missing rather than succeeding quietly.
  EXPECT_EQ(errorOf([&] { folder.remove(kBudget, kDevice, "000000000001.update"); }), SyncError::Missing);
  EXPECT_EQ(errorOf([&] { folder.read(kBudget, kDevice, "000000000001.update"); }), SyncError::Missing);
}

TEST_F(SyncFolderTest, MakesTheFolderButNeverItsParents) {
  // Only the last component of the root is created: with missing parents the constructor fails
  // with Missing and makes none of them, and a relative root is Refused.
  EXPECT_EQ(errorOf([&] { SyncFolder(base_ / "a" / "b" / "c", std::string(kDevice)); }), SyncError::Missing);
  EXPECT_FALSE(fs::exists(base_ / "a"));
  EXPECT_EQ(errorOf([&] { SyncFolder("relative/folder", std::string(kDevice)); }), SyncError::Refused);
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(SyncFolderTest, RemovesTheTemporariesACrashLeftInItsOwnFolders) {
  // Twelve lowercase hex digits after .tmp-, the exact shape isTemporaryName accepts.
  const std::string temporary = ".000000000003.update.tmp-0a1b2c3d4e5f";
  put(deviceFolder(kDevice) / temporary, "half");
  put(deviceFolder(kDevice) / "000000000002.update", "whole");
  put(deviceFolder(kDevice) / ".notes.tmp-0a1b2c3d4e5f", "not ours");
  put(deviceFolder(kPeer) / temporary, "the peer's own");
  // Opening removes only files in this device's own folder that match the temporary shape; the
  // peer's temporaries and dot files of other shapes are kept.
  open();
  EXPECT_FALSE(fs::exists(deviceFolder(kDevice) / temporary));
  EXPECT_TRUE(fs::exists(deviceFolder(kDevice) / "000000000002.update"));
  EXPECT_TRUE(fs::exists(deviceFolder(kDevice) / ".notes.tmp-0a1b2c3d4e5f"));
  EXPECT_TRUE(fs::exists(deviceFolder(kPeer) / temporary));
}

TEST_F(SyncFolderTest, NoticesWhenTheFolderIsGone) {
  const SyncFolder folder = open();
  EXPECT_TRUE(folder.stillInPlace());
  // After the rename, and after a new folder appears at the old path, stillInPlace must answer
  // false, so checking that the path exists is not enough.
  fs::rename(root(), base_ / "moved");
  EXPECT_FALSE(folder.stillInPlace());
  fs::create_directories(root());  // another folder by the same name is not the one opened
  EXPECT_FALSE(folder.stillInPlace());
}

TEST_F(SyncFolderTest, ListsEveryDevicesUpdatesAndNothingElse) {
  // Besides the two real updates, list must skip each entry made here: a temporary, a non-update
  // name, a folder whose name is not a device id, a directory with an update name and a link with
  // an update name.
  put(deviceFolder(kPeer) / "000000000003.update", "abc");
  put(deviceFolder(kPeer) / ".000000000004.update.tmp-0123456789ab", "half");  // a writer's leftover
  put(deviceFolder(kPeer) / "notes.txt", "x");
  put(root() / kBudget / "stray" / "000000000001.update", "x");
  fs::create_directories(deviceFolder(kPeer) / "000000000005.update");  // a folder, not a file
  fs::create_symlink("/etc/passwd", deviceFolder(kPeer) / "000000000006.update");
  const SyncFolder folder = open();
  folder.write(kBudget, kDevice, "000000000001.update", "12345");

  std::vector<UpdateFile> files = folder.list(kBudget);
  // The order list returns is not relied on, so results are sorted by device first; kDevice sorts
  // before kPeer because digits sort before letters.
  std::ranges::sort(files, {}, &UpdateFile::device);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].device, kDevice);
  EXPECT_EQ(files[0].name, "000000000001.update");
  // size is the file's byte length: five for "12345", three for the peer's "abc".
  EXPECT_EQ(files[0].size, 5u);
  EXPECT_EQ(files[1].device, kPeer);
  EXPECT_EQ(files[1].size, 3u);
}

TEST_F(SyncFolderTest, WritesAndRemovesOnlyInItsOwnDeviceFolder) {
  put(deviceFolder(kPeer) / "000000000001.update", "peer");
  const SyncFolder folder = open();
  // Writing or removing in another device's folder is Refused even though that folder exists,
  // while reading it still works.
  EXPECT_EQ(errorOf([&] { folder.write(kBudget, kPeer, "000000000002.update", "x"); }), SyncError::Refused);
  EXPECT_EQ(errorOf([&] { folder.remove(kBudget, kPeer, "000000000001.update"); }), SyncError::Refused);
  EXPECT_EQ(folder.read(kBudget, kPeer, "000000000001.update"), "peer");
}

TEST_F(SyncFolderTest, RefusesNamesOutsideTheLayout) {
  put(root() / "secret.update", "x");
  const SyncFolder folder = open();
  // A dot entry, a path out of the folder, an absolute path, an empty name, a non-digit update and
  // a too-short temporary: each is refused as a file name and as a budget id.
  const std::string_view badNames[] = {"..", "../secret.update", "/etc/passwd", "", "x.update", ".1.update.tmp-00"};
  for (const std::string_view name : badNames) {
    EXPECT_EQ(errorOf([&] { folder.read(kBudget, kDevice, name); }), SyncError::Refused) << name;
    EXPECT_EQ(errorOf([&] { folder.write(kBudget, kDevice, name, "x"); }), SyncError::Refused) << name;
    EXPECT_EQ(errorOf([&] { folder.read(name, kDevice, "1.update"); }), SyncError::Refused) << name;
    EXPECT_EQ(errorOf([&] { folder.list(name); }), SyncError::Refused) << name;
  }
  EXPECT_EQ(errorOf([] { SyncFolder("relative/path", std::string(kDevice)); }), SyncError::Refused);
  // The device id given to the constructor must itself be a valid id, since it names the only
  // folder that may be written.
  EXPECT_EQ(errorOf([&] { SyncFolder(root(), "not-a-uuid"); }), SyncError::Refused);
}

TEST_F(SyncFolderTest, NeverFollowsALinkOutOfTheFolder) {
  const fs::path outside = base_ / "outside";
  put(outside / "000000000001.update", "outside");
  put(base_ / "target.update", "outside");
  fs::create_directories(root() / kBudget);

  // A device folder that is a link: nothing read, listed or written through it.
  fs::create_directory_symlink(outside, deviceFolder(kPeer));
  // A file link in this device's folder, and a budget folder that is a link.
  fs::create_directories(deviceFolder(kDevice));
  fs::create_symlink(base_ / "target.update", deviceFolder(kDevice) / "000000000002.update");
  const std::string linkedBudget = "22222222-3333-4444-8555-666666666666";
  fs::create_directory_symlink(root() / kBudget, root() / linkedBudget);

  const SyncFolder folder = open();
  // Reads through a linked device folder or a file link are Refused; the linked budget cannot be
  // listed and is left out of budgets.
  EXPECT_EQ(errorOf([&] { folder.read(kBudget, kPeer, "000000000001.update"); }), SyncError::Refused);
  EXPECT_EQ(errorOf([&] { folder.read(kBudget, kDevice, "000000000002.update"); }), SyncError::Refused);
  EXPECT_EQ(errorOf([&] { folder.list(linkedBudget); }), SyncError::Refused);
  EXPECT_EQ(folder.budgets(), std::vector<std::string>{std::string(kBudget)});
  // Listing the real budget shows nothing, because the file link and the linked device folder are
  // both skipped.
  EXPECT_TRUE(folder.list(kBudget).empty());

  // Writing over a file link replaces the link; its target is untouched.
  folder.write(kBudget, kDevice, "000000000002.update", "mine");
  EXPECT_FALSE(fs::is_symlink(deviceFolder(kDevice) / "000000000002.update"));
  std::ifstream target(base_ / "target.update");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "outside");
}

TEST_F(SyncFolderTest, AWriteLeavesNoTemporaryAndNoHalfFile) {
  const SyncFolder folder = open();
  // A 3 MiB body (3 << 20); afterwards the device folder must hold only the final name, at full
  // size.
  const std::string big(3 << 20, 'u');
  folder.write(kBudget, kDevice, "000000000001.update", big);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(deviceFolder(kDevice))) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"000000000001.update"});
  EXPECT_EQ(fs::file_size(deviceFolder(kDevice) / "000000000001.update"), big.size());

  // A failed write (no room for a new name here: the folder is read-only)
  // leaves the previous content and no temporary.
  unprivileged([&] {
    fs::permissions(deviceFolder(kDevice), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(errorOf([&] { folder.write(kBudget, kDevice, "000000000001.update", "new"); }), SyncError::ReadOnly);
    // Write rights come back before the checks so TearDown can remove the folder; the old size and
    // a single entry show the failed write left nothing half done.
    fs::permissions(deviceFolder(kDevice), fs::perms::owner_all);
    EXPECT_EQ(fs::file_size(deviceFolder(kDevice) / "000000000001.update"), big.size());
    EXPECT_EQ(std::distance(fs::directory_iterator(deviceFolder(kDevice)), fs::directory_iterator()), 1);
  });
}

TEST_F(SyncFolderTest, ReportsAReadOnlyFolderAndOverLargeFiles) {
  const SyncFolder folder = open();
  unprivileged([&] {
    // A read-only root blocks creating the budget and device folders, which is reported as
    // ReadOnly too, in line with EACCES mapping to read-only below.
    fs::permissions(root(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(errorOf([&] { folder.write(kBudget, kDevice, "000000000001.update", "x"); }), SyncError::ReadOnly);
  });

  // One byte over kMaxUpdateSize is refused on write as TooLarge.
  const std::string tooBig(kMaxUpdateSize + 1, '\0');
  EXPECT_EQ(errorOf([&] { folder.write(kBudget, kDevice, "000000000001.update", tooBig); }), SyncError::TooLarge);
  // A sparse file costs no disk for its size.
  fs::create_directories(deviceFolder(kPeer));
  // The comma expression first creates the empty file, then yields its path, which resize_file
  // extends to one byte over the limit; read must refuse it by its size.
  fs::resize_file((put(deviceFolder(kPeer) / "000000000001.update", ""), deviceFolder(kPeer) / "000000000001.update"),
                  kMaxUpdateSize + 1);
  EXPECT_EQ(errorOf([&] { folder.read(kBudget, kPeer, "000000000001.update"); }), SyncError::TooLarge);
}

TEST(SyncErrorTest, MapsSystemErrorsToThePagesCodes) {
  // Both permission errors read as read-only, and space and quota errors as no-space. ELOOP, which
  // a no-follow open gives on a link, maps to refused, and other errors such as EMFILE fall to io.
  const std::pair<int, std::string_view> cases[] = {
      {EROFS, "read-only"}, {EACCES, "read-only"}, {ENOSPC, "no-space"}, {EDQUOT, "no-space"},
      {ENOENT, "missing"},  {ELOOP, "refused"},    {EIO, "io"},          {EMFILE, "io"},
  };
  for (const auto& [error, code] : cases) EXPECT_EQ(syncErrorCode(syncErrorFromErrno(error)), code) << error;
}

}  // namespace
}  // namespace tallybook
