// Any configuration text: a GUI found is always on this machine, with a key
// that is safe in a request header.
#include "syncthing_config.hpp"

#include <cctype>
#include <cstdlib>
#include <string_view>

using namespace tallybook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto gui = readSyncthingGui({reinterpret_cast<const char*>(data), size});
  if (!gui) return 0;
  if (!gui->url.starts_with("http://127.0.0.1:") && !gui->url.starts_with("https://127.0.0.1:")) std::abort();
  if (gui->apiKey.empty()) std::abort();
  for (const char c : gui->apiKey) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') std::abort();
  }
  return 0;
}
