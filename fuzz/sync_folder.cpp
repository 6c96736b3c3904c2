// Any budget, device and file names from the page: only the layout's names
// are ever accepted, and nothing is created outside the sync folder.
#include "sync_folder.hpp"
#include "fields.hpp"
#include "sync_names.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

using namespace tallybook;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDevice = "11111111-2222-4333-8444-555555555555";

// The sync folder sits alone in a parent; an escape would add a sibling.
const fs::path& parent() {
  static const fs::path folder = fuzz::freshFolder("/tmp/fuzz-sync-XXXXXX");
  return folder;
}

template <typename Operation>
bool succeeds(Operation operation) {
  try {
    operation();
    return true;
  } catch (const SyncFolderError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view budget = fuzz::take(input);
  const std::string_view device = fuzz::take(input);
  const std::string_view name = input;
  static const SyncFolder folder((parent() / "root").string(), std::string(kDevice));

  const bool layout = isSyncId(budget) && isSyncId(device) && isUpdateName(name);
  if (succeeds([&] { folder.list(budget); }) && !isSyncId(budget)) std::abort();
  if (succeeds([&] { folder.read(budget, device, name); }) && !layout) std::abort();
  if (succeeds([&] { folder.write(budget, device, name, "x"); })) {
    if (!layout || device != kDevice) std::abort();
    if (!fs::is_regular_file(parent() / "root" / budget / device / name)) std::abort();
    folder.remove(budget, device, name);
  }
  for (const auto& entry : fs::directory_iterator(parent())) {
    if (entry.path().filename() != "root") std::abort();
  }
  return 0;
}
