/*
 * Checks that run exits with code 101 and prints the thread error when the given thread starter
 * fails with EAGAIN.
 */
#include "run.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace tallybook {
namespace {

int threadLimitReached(std::size_t, const char*, const std::function<void()>&) { return EAGAIN; }

TEST(RunDeathTest, ExitsWith101WhenTheContextThreadCannotStart) {
  EXPECT_EXIT(run(false, threadLimitReached), testing::ExitedWithCode(101),
              "unable to create thread with 8MiB stack: Resource temporarily unavailable");
}

}  // namespace
}  // namespace tallybook
