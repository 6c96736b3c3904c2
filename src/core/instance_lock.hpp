#pragma once

#include <filesystem>
#include <optional>

namespace tallybook {

// An exclusive hold on a file for as long as the object lives (or the
// process: the system drops it on exit, even on a crash), so that only one
// process at a time uses the data beside it.
class InstanceLock {
 public:
  // nullopt when another process holds the file. Throws std::system_error
  // when it cannot be created or locked at all.
  static std::optional<InstanceLock> acquire(const std::filesystem::path& file);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tallybook
