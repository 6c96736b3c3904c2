/*
 * Tests SyncApprovals, which approves a default folder plus folders the user chose. The chosen
 * folders are kept as newline-separated absolute paths in a record file under a temporary base.
 * approvals() builds a fresh instance each time, so a second instance reading the same record
 * shows what survives a restart. Paths are compared exactly, never normalised. A record that is
 * unreadable, unwritable or not a regular file approves nothing beyond the default.
 */
#include "sync_approvals.hpp"
#include "sync_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tallybook {
namespace {

namespace fs = std::filesystem;

class SyncApprovalsTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sync-approvals-XXXXXX";
    // mkdtemp rewrites the XXXXXX of pattern in place; base_ copies the result before pattern goes
    // out of scope.
    base_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(base_); }

  // The data folder holding the record is not created here, so the first approve has to create it,
  // as the file read in the first test shows.
  std::string record() const { return base_ / "data" / "sync-folders"; }
  SyncApprovals approvals() const { return SyncApprovals(record(), "/home/u/Sync/Tallybook"); }

  fs::path base_;
};

TEST_F(SyncApprovalsTest, ApprovesTheDefaultAndChosenFoldersOnlyAcrossRestarts) {
  SyncApprovals first = approvals();
  first.approve("/home/u/Budget partagé");
  first.approve("/home/u/Budget partagé");  // recorded once
  const SyncApprovals second = approvals();
  struct Case {
    std::string_view path;
    bool approved;
  };
  const Case cases[] = {
      {"/home/u/Sync/Tallybook", true},
      {"/home/u/Budget partagé", true},
      {"/home/u/.ssh", false},
      {"/home/u/Budget partagé/", false},  // the chooser's path, exactly
      {"/home/u/Budget partagé/../.ssh", false},
      {"/home/u/Sync", false},
      {"/", false},
      {"", false},
      {"Sync/Tallybook", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first.approves(c.path), c.approved) << c.path;
    EXPECT_EQ(second.approves(c.path), c.approved) << c.path;
  }
  std::ifstream file(record());
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  // Only the chosen folder is written: the default is never recorded, and the duplicate approve
  // added no second line.
  EXPECT_EQ(text, "/home/u/Budget partagé\n");
}

TEST_F(SyncApprovalsTest, RecordsNothingThatWouldReadBackAsAnotherPath) {
  SyncApprovals folders = approvals();
  // Each path would read back as something else: a relative path, a newline that splits into a
  // second path, and an embedded NUL. The explicit length 10 keeps the NUL that the C-string
  // constructor would drop.
  for (const std::string& path : {std::string("relative"), std::string("/home/u/a\n/home/u/.ssh"), std::string("/home/u/a\0b", 10)}) {
    EXPECT_THROW(folders.approve(path), SyncFolderError) << path;
  }
  EXPECT_FALSE(approvals().approves("/home/u/.ssh"));
  // A refused approve leaves no record file behind at all.
  EXPECT_FALSE(fs::exists(record()));
}

TEST_F(SyncApprovalsTest, ReadsOnlyAbsoluteLinesOfARecordThatIsAFile) {
  fs::create_directories(fs::path(record()).parent_path());
  // The blank line and the relative line must both be skipped when the record is read.
  std::ofstream(record()) << "/home/u/Budget\nrelative\n\n";
  EXPECT_TRUE(approvals().approves("/home/u/Budget"));
  EXPECT_FALSE(approvals().approves("relative"));
  // A pipe in its place is never read, which would block the window.
  fs::remove(record());
  ASSERT_EQ(mkfifo(record().c_str(), 0600), 0);
  EXPECT_FALSE(approvals().approves("/home/u/Budget"));
  // The default stays approved even when the record cannot be read.
  EXPECT_TRUE(approvals().approves("/home/u/Sync/Tallybook"));
}

TEST_F(SyncApprovalsTest, ReportsARecordItCannotWrite) {
  fs::create_directories(base_ / "data");
  // A directory at the record's path makes the write fail, and the failed approve must not approve
  // the folder in memory either.
  fs::create_directory(record());  // a folder where the record goes
  SyncApprovals folders = approvals();
  EXPECT_THROW(folders.approve("/home/u/Budget"), SyncFolderError);
  EXPECT_FALSE(folders.approves("/home/u/Budget"));
}

}  // namespace
}  // namespace tallybook
