/*
 * Tests paintsOnCpu against a throwaway device folder. It must return true when the folder is
 * missing, empty or holds only card0, and false once renderD128 is also present.
 */
#include "rendering.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace tallybook {
namespace {

class Devices : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running at the same time from sharing a
  // folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dri-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void add(const char* name) { std::ofstream(dir / name).put('\n'); }
};

TEST_F(Devices, PaintsOnCpuWithoutARenderNode) {
  EXPECT_TRUE(paintsOnCpu(dir / "missing"));
  EXPECT_TRUE(paintsOnCpu(dir));
  // A display-only card node gives no GPU to render with.
  add("card0");
  EXPECT_TRUE(paintsOnCpu(dir));
}

TEST_F(Devices, LeavesAGpuToWebKit) {
  add("card0");
  add("renderD128");
  EXPECT_FALSE(paintsOnCpu(dir));
}

}  // namespace
}  // namespace tallybook
