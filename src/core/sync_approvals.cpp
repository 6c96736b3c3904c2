/*
 * Keeps the record of sync folders the user picked. The constructor loads absolute, single-line
 * paths from the record file. approves checks a path against the default folder and those picks.
 * approve rewrites the whole record with the new path appended, through a temporary that is synced
 * and renamed over it, and only then adds the path in memory.
 */
#include "sync_approvals.hpp"

#include "sync_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tallybook {
namespace {

// Far more than anyone picks; a record past it is not ours and is not read.
constexpr std::uintmax_t kMaxRecordSize = 1u << 20;

// The explicit length of 3 keeps the NUL in the set of refused characters, where a plain literal
// would end before it. A line break would split one path into two records on the next read.
bool isRecordable(std::string_view path) {
  return path.starts_with('/') && path.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
}

// errno is saved first, since building the message could change it.
[[noreturn]] void failErrno(const std::string& what) {
  const int error = errno;
  throw SyncFolderError(syncErrorFromErrno(error), what + ": " + std::strerror(error));
}

// Written beside and renamed over, so that a crash leaves the old record or the new one.
void replaceFile(const std::string& path, const std::string& text) {
  std::error_code ignored;
  // Errors are ignored here; a missing parent then shows up when the open below fails.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  const std::string temporary = path + ".tmp";
  // O_NOFOLLOW refuses a link at the temporary's name, and mode 0600 leaves the record to its
  // owner.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) failErrno("create " + temporary);
  // The text must go out in one write call and reach the disk before the rename.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  // close may change errno, so the write's error is put back for failErrno.
  errno = error;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // The temporary is removed, so a failed write leaves only the old record behind.
    const int failure = errno;
    ::unlink(temporary.c_str());
    errno = failure;
    failErrno("write " + path);
  }
}

}  // namespace

SyncApprovals::SyncApprovals(std::string record, std::string defaultFolder)
    : record_(std::move(record)), default_(std::move(defaultFolder)) {
  std::error_code error;
  // On error file_size returns the largest unsigned value, which also exceeds the limit. A missing
  // or oversized record thus leaves only the default folder approved.
  if (std::filesystem::file_size(record_, error) > kMaxRecordSize || error) return;
  std::ifstream file(record_);
  for (std::string line; std::getline(file, line);) {
    // getline strips the newline, but a line ending in a carriage return is dropped, as is one
    // that is not absolute.
    if (isRecordable(line)) chosen_.push_back(line);
  }
}

bool SyncApprovals::approves(std::string_view path) const {
  return path == default_ || std::find(chosen_.begin(), chosen_.end(), path) != chosen_.end();
}

void SyncApprovals::approve(const std::string& path) {
  if (!isRecordable(path)) throw SyncFolderError(SyncError::Refused, "not a recordable folder: " + path);
  // A path already approved, the default folder included, needs no write.
  if (approves(path)) return;
  std::string text;
  for (const std::string& folder : chosen_) text.append(folder).append("\n");
  // The record is rebuilt from memory, so lines the constructor dropped are gone from the file
  // afterwards.
  replaceFile(record_, text.append(path).append("\n"));
  // Memory changes only after the write succeeded, so a throw leaves the object as it was.
  chosen_.push_back(path);
}

}  // namespace tallybook
