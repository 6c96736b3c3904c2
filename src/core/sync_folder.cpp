/*
 * Gives the page a confined view of its sync folder. The root is opened once and held by
 * descriptor. Each budget and device folder below it is reached with openat and O_NOFOLLOW, after
 * its name passes the layout checks. Failures become SyncFolderError with a kind mapped from
 * errno. Writes go to a randomly named temporary in the device's folder, are synced, and are
 * renamed over the update name. The constructor clears temporaries a crash left in this device's
 * folders.
 */
#include "sync_folder.hpp"

#include "sync_names.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace tallybook {

namespace {

// Owns one descriptor and closes it on scope exit. It also holds failed opens as a negative value,
// so callers check get() after constructing one.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  // Moving leaves -1 behind, so only the new owner closes the descriptor.
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void fail(SyncError error, const std::string& detail) { throw SyncFolderError(error, detail); }

// errno is read before strerror or the string building can change it.
[[noreturn]] void failErrno(const std::string& what) {
  const int error = errno;
  fail(syncErrorFromErrno(error), what + ": " + std::strerror(error));
}

void checkName(bool valid, std::string_view name) {
  if (!valid) fail(SyncError::Refused, "name outside the folder's layout: " + std::string(name));
}

// A folder inside `parent`, never through a link.
int openChild(int parent, std::string_view name) {
  // The name is copied into a std::string for its NUL terminator. A link at the name makes the
  // open fail with ELOOP or ENOTDIR, and both map to Refused.
  return ::openat(parent, std::string(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void makeChild(int parent, std::string_view name) {
  // An existing entry is accepted here; whether it is a real folder is settled when openChild
  // opens it without following links.
  if (::mkdirat(parent, std::string(name).c_str(), 0755) != 0 && errno != EEXIST) failErrno("mkdir " + std::string(name));
}

// The entries of a folder that pass `keep`, a real folder or regular file
// each (as `wantFolders` says): links and anything else are left out.
template <typename Keep>
void eachEntry(int folder, bool wantFolders, Keep keep) {
  // A descriptor of its own: a dup would share the reading position with
  // other threads listing the same folder.
  const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) failErrno("open .");
  // fdopendir takes over the descriptor only when it succeeds, so a failure closes it by hand.
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    failErrno("opendir");
  }
  // The listing includes . and ..; every caller passes names through isSyncId or isUpdateName,
  // which reject both.
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    // Without following links, a link is classed as a link, neither S_ISDIR nor S_ISREG, and is
    // skipped. An entry removed since readdir listed it is skipped too.
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (wantFolders ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) keep(std::string(entry->d_name), info);
  }
  ::closedir(dir);
}

// What a crash left of this device's writes: temporaries no write will rename
// now, which Syncthing would otherwise carry to every device for good.
void removeTemporaries(int root, const std::string& device) {
  // Only folders with budget-shaped names are entered. A budget that cannot be opened, or has no
  // folder for this device, is passed over without failing.
  eachEntry(root, true, [&](const std::string& budget, const struct stat&) {
    if (!isSyncId(budget)) return;
    const Fd budgetFd{openChild(root, budget)};
    const Fd deviceFd{budgetFd.get() < 0 ? -1 : openChild(budgetFd.get(), device)};
    if (deviceFd.get() < 0) return;
    eachEntry(deviceFd.get(), false, [&](const std::string& name, const struct stat&) {
      // Only names of the exact temporary shape are removed; a failed unlink is ignored.
      if (isTemporaryName(name)) ::unlinkat(deviceFd.get(), name.c_str(), 0);
    });
  });
}

// For 5.update this gives .5.update.tmp- and 12 hex digits, the shape isTemporaryName accepts, so
// removeTemporaries finds it after a crash.
std::string temporaryName(std::string_view name) {
  // Each thread seeds its own generator once, so concurrent writes share no generator state.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr std::string_view digits = "0123456789abcdef";
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix += digits[random() % 16];
  std::string temporary = ".";
  return temporary.append(name).append(".tmp-").append(suffix);
}

void writeAll(int fd, std::string_view data) {
  // Loops because write may take only part of the data; an interrupted call retries the same
  // bytes.
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      failErrno("write");
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The device's folder, opened (and made, with `create`) step by step without following links.
Fd openDeviceFolder(int root, std::string_view budget, std::string_view device, bool create) {
  // Both names are checked before anything is made, so a refused name creates no folder.
  checkName(isSyncId(budget), budget);
  checkName(isSyncId(device), device);
  // With create, each level is made first, and an existing one counts as made; each is then opened
  // without following links.
  if (create) makeChild(root, budget);
  const Fd budgetFd{openChild(root, budget)};
  if (budgetFd.get() < 0) failErrno("open " + std::string(budget));
  if (create) makeChild(budgetFd.get(), device);
  Fd deviceFd{openChild(budgetFd.get(), device)};
  if (deviceFd.get() < 0) failErrno("open " + std::string(device));
  return deviceFd;
}

}  // namespace

// The final return covers a value outside the named cases.
std::string_view syncErrorCode(SyncError error) {
  switch (error) {
    case SyncError::Refused: return "refused";
    case SyncError::Missing: return "missing";
    case SyncError::TooLarge: return "too-large";
    case SyncError::ReadOnly: return "read-only";
    case SyncError::NoSpace: return "no-space";
    case SyncError::Io: return "io";
  }
  return "io";
}

// EACCES and EPERM count as ReadOnly along with EROFS, so a permission problem reaches the page as
// a folder it cannot write.
SyncError syncErrorFromErrno(int error) {
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM: return SyncError::ReadOnly;
    case ENOSPC:
    case EDQUOT: return SyncError::NoSpace;
    case ENOENT: return SyncError::Missing;
    // A link where a folder or file of the layout should be.
    case ELOOP:
    case ENOTDIR: return SyncError::Refused;
    case EFBIG: return SyncError::TooLarge;
    default: return SyncError::Io;
  }
}

SyncFolder::SyncFolder(const std::string& path, std::string device) : path_(path), device_(std::move(device)) {
  // Refuses a relative path, and a path with a NUL in it, which the C calls below would cut short.
  if (!path.starts_with('/') || path.find('\0') != std::string::npos) fail(SyncError::Refused, "not an absolute path: " + path);
  checkName(isSyncId(device_), device_);
  // The folder alone: a chosen folder removed since comes back, but a path
  // whose parents are missing is no folder the user picked.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) failErrno("mkdir " + path);
  // The root itself is opened without O_NOFOLLOW, so a root that is a link is followed; each level
  // below is opened without following.
  root_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_ < 0) failErrno("open " + path);
  // Runs before the object can be used, so none of the temporaries it finds belong to a write of
  // this object.
  removeTemporaries(root_, device_);
}

// Only the root is held; every other descriptor is closed within the call that opened it.
SyncFolder::~SyncFolder() { ::close(root_); }

// Compares the device and inode the path names now with those of the held descriptor. A folder
// moved elsewhere keeps its inode, while its old path then names something else or nothing.
bool SyncFolder::stillInPlace() const {
  struct stat atPath {}, held {};
  return ::stat(path_.c_str(), &atPath) == 0 && ::fstat(root_, &held) == 0 && atPath.st_dev == held.st_dev &&
         atPath.st_ino == held.st_ino;
}

// Only real folders with UUID-shaped names count; a link with such a name is left out.
std::vector<std::string> SyncFolder::budgets() const {
  std::vector<std::string> found;
  eachEntry(root_, true, [&](std::string name, const struct stat&) {
    if (isSyncId(name)) found.push_back(std::move(name));
  });
  return found;
}

std::vector<UpdateFile> SyncFolder::list(std::string_view budget) const {
  checkName(isSyncId(budget), budget);
  const Fd budgetFd{openChild(root_, budget)};
  if (budgetFd.get() < 0) {
    // A budget with no folder yet gives an empty listing rather than an error.
    if (errno == ENOENT) return {};
    failErrno("open " + std::string(budget));
  }
  std::vector<UpdateFile> files;
  eachEntry(budgetFd.get(), true, [&](const std::string& device, const struct stat&) {
    if (!isSyncId(device)) return;
    const Fd deviceFd{openChild(budgetFd.get(), device)};
    if (deviceFd.get() < 0) return;  // gone since it was listed, or replaced by a link
    eachEntry(deviceFd.get(), false, [&](std::string name, const struct stat& info) {
      // The size is the one seen at listing time; the file may change before it is read.
      if (isUpdateName(name)) files.push_back({device, std::move(name), static_cast<std::uint64_t>(info.st_size)});
    });
  });
  return files;
}

// Only the device named at construction may be written or removed; all three names are checked
// before any folder is touched.
void SyncFolder::checkOwnFile(std::string_view budget, std::string_view device, std::string_view name) const {
  checkName(isUpdateName(name), name);
  if (device != device_) fail(SyncError::Refused, "not this device's folder: " + std::string(device));
  checkName(isSyncId(budget), budget);
}

std::string SyncFolder::read(std::string_view budget, std::string_view device, std::string_view name) const {
  // Unlike write and remove, read accepts any device's folder and checks only the names' shape.
  checkName(isUpdateName(name), name);
  const Fd folder = openDeviceFolder(root_, budget, device, false);
  // O_NONBLOCK keeps the open from waiting on a FIFO at an update name, which fstat then refuses
  // as not a regular file.
  const Fd file{::openat(folder.get(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
  if (file.get() < 0) failErrno("open " + std::string(name));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) failErrno("stat " + std::string(name));
  if (!S_ISREG(info.st_mode)) fail(SyncError::Refused, "not a regular file: " + std::string(name));
  // The stat size is only a first check; the loop below checks again whenever the buffer fills.
  if (static_cast<std::uint64_t>(info.st_size) > kMaxUpdateSize) fail(SyncError::TooLarge, "over 128 MiB: " + std::string(name));

  // The file may grow while it is read: never past the limit.
  std::string data;
  // Pre-sized to the stat size, so an unchanged file fills the buffer exactly. Reading on until
  // read returns 0 also takes in data added since stat.
  data.resize(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    // A full buffer means either the file grew or the next read returns 0. The limit is checked
    // only here, before the buffer grows by another 64 KiB.
    if (filled == data.size()) {
      if (data.size() > kMaxUpdateSize) fail(SyncError::TooLarge, "over 128 MiB: " + std::string(name));
      data.resize(data.size() + 65536);
    }
    const ssize_t got = ::read(file.get(), data.data() + filled, data.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      failErrno("read " + std::string(name));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // Cuts off the unused tail of the last growth step.
  data.resize(filled);
  return data;
}

void SyncFolder::write(std::string_view budget, std::string_view device, std::string_view name,
                       std::string_view data) const {
  checkOwnFile(budget, device, name);
  // The size is checked before any folder or file is created.
  if (data.size() > kMaxUpdateSize) fail(SyncError::TooLarge, "over 128 MiB: " + std::string(name));
  const Fd folder = openDeviceFolder(root_, budget, device, true);
  // Combined with O_EXCL below, a name already present fails the create rather than being reused.
  const std::string temporary = temporaryName(name);
  const Fd file{::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
  if (file.get() < 0) failErrno("create " + temporary);
  try {
    writeAll(file.get(), data);
    // The data reaches the disk before the rename, so after a crash the name holds the old file or
    // the whole new one.
    if (::fsync(file.get()) != 0) failErrno("fsync " + temporary);
    // rename replaces a link at the name itself and never writes through it.
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), std::string(name).c_str()) != 0)
      failErrno("rename " + temporary);
  } catch (const SyncFolderError&) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    // Any failure after the temporary was made removes it before the error goes on.
    throw;
  }
  // Syncing the folder makes the rename itself durable; a failure here comes after the new file is
  // already in place.
  if (::fsync(folder.get()) != 0) failErrno("fsync " + std::string(device));
}

void SyncFolder::remove(std::string_view budget, std::string_view device, std::string_view name) const {
  checkOwnFile(budget, device, name);
  const Fd folder = openDeviceFolder(root_, budget, device, false);
  // A missing file fails with ENOENT, reported as Missing.
  if (::unlinkat(folder.get(), std::string(name).c_str(), 0) != 0) failErrno("remove " + std::string(name));
}

}  // namespace tallybook
