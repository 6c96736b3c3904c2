#pragma once

#include "startup_thread.hpp"

namespace tallybook {

// How the context thread is started; tests stand in for it.
using ThreadRunner = int (*)(std::size_t stackBytes, const char* name, const std::function<void()>& work);

// Starts the app and ends the process with its exit status: 0 after the
// last window closes or Quit, 101 when start-up fails.
[[noreturn]] void run(bool automation = false, ThreadRunner runThread = runOnThread);

}  // namespace tallybook
