#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tallybook {

// The page's suggested name cut down to a plain, visible file name, so that
// it can only ever name a file directly inside the download folder.
std::string safeDownloadName(std::string_view suggested);

// `name` in `folder`, or the first free "stem (n).ext" when it is taken; a
// name longer than the file system allows (255 bytes) loses the end of its
// stem, on a character boundary.
std::filesystem::path freeDownloadPath(const std::filesystem::path& folder, const std::string& name,
                                       const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace tallybook
