#pragma once

#include "host_config.hpp"
#include "instance_lock.hpp"

namespace tallybook {

// Holds the page's data folder for this process. When another Tallybook
// holds it (one that could not be asked to show its window, as without a
// session bus), tells the user so and throws ShellError: two processes
// would race their saves on one database.
InstanceLock claimDataDirectory(const HostConfig& config);

}  // namespace tallybook
