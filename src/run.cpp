/*
 * Builds the app context on a thread with an 8 MiB stack, then runs the GTK application and ends
 * the process with its status. Exceptions from building the context are caught on that thread and
 * carried back as text. A thread that cannot start reports an errno value. Each start-up failure
 * goes through fail, which exits with status 101.
 */
#include "run.hpp"

#include "app_context.hpp"
#include "application.hpp"
#include "embedded_bundle.hpp"
#include "startup_thread.hpp"
#include "window_icon.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace tallybook {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;
constexpr int kStartupFailure = 101;

AppContext assembleContext() {
  const WindowIcon icon{32, 32, windowIconPixels()};
  // 32 × 32 pixels × 4 bytes gives 4096 bytes.
  if (icon.rgba.size() != static_cast<std::size_t>(icon.width * icon.height * 4)) {
    throw std::runtime_error("window icon is not 32x32 RGBA");
  }
  return {kHostConfig, embeddedBundle(), icon};
}

[[noreturn]] void fail(const std::string& message) {
  std::cerr << message << std::endl;
  // std::endl flushes the message before std::exit ends the process.
  std::exit(kStartupFailure);
}

}  // namespace

void run(bool automation, ThreadRunner runThread) {
  std::optional<AppContext> context;
  std::string failure;
  // The lambda writes `context` and `failure` by reference, and run reads them right after, so the
  // work must have ended when runThread returns.
  const int error = runThread(kContextStack, "app-context", [&] {
    try {
      context.emplace(assembleContext());
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  if (error) fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  if (!context) fail("failed to create the generated application context: " + failure);
  try {
    // Exits with runApplication's status, since run never returns to its caller.
    std::exit(runApplication(*context, automation));
  } catch (const ShellError& e) {
    fail(std::string("error while running the application: ") + e.what());
  }
}

}  // namespace tallybook
