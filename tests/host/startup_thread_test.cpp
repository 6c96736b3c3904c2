/*
 * Checks that runOnThread runs the work on a new thread whose stack size and name match its
 * arguments and returns 0. It also checks that a stack too large to allocate gives a nonzero error
 * and the work never runs.
 */
#include "startup_thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>

namespace tallybook {
namespace {

TEST(RunOnThread, RunsTheWorkOnANamedThreadWithTheGivenStack) {
  std::size_t stack = 0;
  char name[16] = {};
  const int error = runOnThread(8 * 1024 * 1024, "app-context", [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
  });
  EXPECT_EQ(error, 0);
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_STREQ(name, "app-context");
}

TEST(RunOnThread, ReportsAThreadThatCannotStart) {
  bool ran = false;
  // Half of SIZE_MAX cannot be allocated as a stack, so thread creation fails; ran staying false
  // shows the work did not run some other way.
  EXPECT_NE(runOnThread(SIZE_MAX / 2, "too-big", [&] { ran = true; }), 0);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tallybook
