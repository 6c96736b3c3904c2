#pragma once

namespace tallybook {

// Starts the app and ends the process with its exit status: 0 after the
// last window closes or Quit, 101 when start-up fails.
[[noreturn]] void run(bool automation = false);

}  // namespace tallybook
