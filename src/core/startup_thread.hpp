#pragma once

#include <cstddef>
#include <functional>

namespace tallybook {

// Runs `work` on a new thread with the given stack size and name, and waits
// for it. Returns 0, or the error number when the thread could not start.
int runOnThread(std::size_t stackBytes, const char* name, const std::function<void()>& work);

}  // namespace tallybook
