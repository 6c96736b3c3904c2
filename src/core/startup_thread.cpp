/*
 * Runs a function on a new pthread with a chosen stack size and name, then joins it, so the caller
 * blocks until the work returns and gets an error number when the thread does not start.
 */
#include "startup_thread.hpp"

#include <pthread.h>

namespace tallybook {
namespace {

// Both pointers lead into runOnThread's frame, which stays alive while the thread runs because
// runOnThread joins before it returns.
struct ThreadStart {
  const char* name;
  const std::function<void()>* work;
};

void* threadMain(void* arg) {
  const auto* start = static_cast<ThreadStart*>(arg);
  // The name's result is ignored; on Linux a name longer than 15 bytes is refused and the thread
  // keeps its old name.
  pthread_setname_np(pthread_self(), start->name);
  (*start->work)();
  return nullptr;
}

}  // namespace

int runOnThread(std::size_t stackBytes, const char* name, const std::function<void()>& work) {
  pthread_attr_t attr;
  if (const int error = pthread_attr_init(&attr)) return error;
  ThreadStart start{name, &work};
  pthread_t thread;
  int error = pthread_attr_setstacksize(&attr, stackBytes);
  if (!error) error = pthread_create(&thread, &attr, threadMain, &start);
  // Destroying the attributes after pthread_create does not affect the thread already made, and
  // this line runs whether or not setup failed.
  pthread_attr_destroy(&attr);
  if (error) return error;
  // Join's own error number is returned, or 0 once the work has finished.
  return pthread_join(thread, nullptr);
}

}  // namespace tallybook
