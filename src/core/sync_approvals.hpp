#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallybook {

// The folders the page may sync in and share: the one the host names itself,
// and those the user picked in the host's chooser. A path the page names
// itself is never one, so a page that went wrong cannot open or share any
// other folder of the user's. The picks are recorded, one absolute path a
// line, in a file of the host's data folder, so that a restart reopens the
// folder the user chose (the page's settings keep only its path). Not
// thread-safe: the shell uses it on the main thread.
class SyncApprovals {
 public:
  // Reads `record`; a missing or unreadable record approves only `defaultFolder`.
  SyncApprovals(std::string record, std::string defaultFolder);

  const std::string& defaultFolder() const { return default_; }
  bool approves(std::string_view path) const;
  // Records a folder the chooser returned. Throws SyncFolderError when it
  // cannot: a path that is not absolute or holds a line break, or a failed write.
  void approve(const std::string& path);

 private:
  std::string record_;
  std::string default_;
  std::vector<std::string> chosen_;
};

}  // namespace tallybook
