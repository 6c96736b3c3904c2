#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tallybook {

// Why a sync folder operation failed, as the page's codes name it.
enum class SyncError { Refused, Missing, TooLarge, ReadOnly, NoSpace, Io };

std::string_view syncErrorCode(SyncError error);

// The error for a failed system call's errno.
SyncError syncErrorFromErrno(int error);

class SyncFolderError : public std::runtime_error {
 public:
  SyncFolderError(SyncError error, const std::string& detail) : std::runtime_error(detail), error_(error) {}
  SyncError error() const { return error_; }

 private:
  SyncError error_;
};

// Update files are small; anything larger is not ours and is never loaded.
inline constexpr std::uint64_t kMaxUpdateSize = 128u << 20;

struct UpdateFile {
  std::string device;
  std::string name;
  std::uint64_t size;
};

// The folder the page syncs through, held open by descriptor. Every name is
// checked against the layout, and every step below the root is opened without
// following links, so no request reaches outside the folder. The page may
// write and remove only in its own device's folder. Thread-safe: all methods
// are const and work on the held descriptor.
class SyncFolder {
 public:
  // Creates `path` (absolute) when missing, but never its parents. Removes
  // the temporaries a crash left in this device's folders.
  SyncFolder(const std::string& path, std::string device);
  ~SyncFolder();
  SyncFolder(const SyncFolder&) = delete;
  SyncFolder& operator=(const SyncFolder&) = delete;

  const std::string& path() const { return path_; }
  // False once the folder was removed or moved away from its path.
  bool stillInPlace() const;

  // The budget folders present.
  std::vector<std::string> budgets() const;
  // Every update file of every device of `budget`; none when it has no folder.
  std::vector<UpdateFile> list(std::string_view budget) const;
  std::string read(std::string_view budget, std::string_view device, std::string_view name) const;
  // Atomic: a temporary beside it is written and synced, then renamed over the name.
  void write(std::string_view budget, std::string_view device, std::string_view name, std::string_view data) const;
  void remove(std::string_view budget, std::string_view device, std::string_view name) const;

 private:
  void checkOwnFile(std::string_view budget, std::string_view device, std::string_view name) const;

  std::string path_;
  std::string device_;
  int root_;
};

}  // namespace tallybook
