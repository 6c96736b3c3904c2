/*
 * Tests InstanceLock::acquire, which returns an engaged optional while it holds the given lock
 * file and an empty one while another holder has it. Each test works in its own mkdtemp folder,
 * removed afterwards. The cases cover release on destruction and a holder in another process that
 * is then killed. They also check that a program started by the holder does not keep the lock, and
 * that a file that cannot be created throws system_error.
 */
#include "instance_lock.hpp"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

// posix_spawnp takes the environment to pass on, declared here as environ.
extern char** environ;

namespace tallybook {
namespace {

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/instance-lock-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path file() const { return folder_ / "instance.lock"; }

 private:
  std::filesystem::path folder_;
};

TEST_F(InstanceLockTest, IsExclusiveUntilReleased) {
  std::optional<InstanceLock> first = InstanceLock::acquire(file());
  ASSERT_TRUE(first);
  EXPECT_FALSE(InstanceLock::acquire(file()));
  first.reset();
  EXPECT_TRUE(InstanceLock::acquire(file()));
}

TEST_F(InstanceLockTest, AnotherProcessHoldsItUntilItEnds) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const auto lock = InstanceLock::acquire(file());
    const char held = lock ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    pause();
    _exit(0);
  }
  char held = 0;
  // The child writes whether it got the lock and then waits in pause. Blocking on that byte makes
  // the parent try only once the child holds the lock.
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(InstanceLock::acquire(file()));

  // A crash ends the hold as well.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(InstanceLock::acquire(file()));
  close(ready[0]);
  close(ready[1]);
}

TEST_F(InstanceLockTest, IsNotKeptByAProgramTheHolderStarts) {
  std::optional<InstanceLock> lock = InstanceLock::acquire(file());
  ASSERT_TRUE(lock);
  pid_t helper;
  char sleep[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleep, seconds, nullptr};
  ASSERT_EQ(posix_spawnp(&helper, "sleep", nullptr, nullptr, argv, environ), 0);
  lock.reset();
  EXPECT_TRUE(InstanceLock::acquire(file()));
  kill(helper, SIGKILL);
  waitpid(helper, nullptr, 0);
}

TEST_F(InstanceLockTest, ReportsAFileThatCannotBeCreated) {
  EXPECT_THROW(InstanceLock::acquire(file() / "missing" / "instance.lock"), std::system_error);
}

}  // namespace
}  // namespace tallybook
