#include "downloads.hpp"

#include "download_name.hpp"

#include <filesystem>

namespace tallybook {
namespace {

std::filesystem::path downloadFolder() {
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return xdg;
  std::error_code error;
  const std::filesystem::path home = std::filesystem::path(g_get_home_dir()) / "Downloads";
  if (std::filesystem::is_directory(home, error)) return home;
  return std::filesystem::current_path(error);
}

gboolean decideDestination(WebKitDownload* download, gchar* suggestedName, gpointer) {
  const std::filesystem::path path = freeDownloadPath(downloadFolder(), safeDownloadName(suggestedName),
                                                      [](const std::filesystem::path& p) {
                                                        std::error_code error;
                                                        return std::filesystem::exists(std::filesystem::symlink_status(p, error));
                                                      });
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_set_allow_overwrite(download, FALSE);
  g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), nullptr);
}

}  // namespace

void saveDownloadsToDownloadFolder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

}  // namespace tallybook
