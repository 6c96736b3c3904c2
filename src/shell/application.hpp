#pragma once

#include "app_context.hpp"

#include <stdexcept>

namespace tallybook {

struct ShellError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs the app's event loop until the last window closes or the user quits;
// returns the exit status. Throws ShellError when the app cannot start.
int runApplication(const AppContext& context, bool automation);

}  // namespace tallybook
