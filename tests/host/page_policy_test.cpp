#include "page_policy.hpp"

#include <gtest/gtest.h>

namespace tallybook {
namespace {

TEST(PagePolicy, OnlyTheBuildWebDriverDrivesLetsThePageCloseItsWindow) {
  EXPECT_FALSE(kReleasePolicy.mayCloseWindow);
  EXPECT_TRUE(kAutomationPolicy.mayCloseWindow);
}

struct Navigation {
  const char* uri;
  bool release;
  bool automation;
};

class MayNavigateTo : public testing::TestWithParam<Navigation> {};

TEST_P(MayNavigateTo, StaysOnThePagesOrigin) {
  EXPECT_EQ(mayNavigateTo(GetParam().uri, kReleasePolicy), GetParam().release);
  EXPECT_EQ(mayNavigateTo(GetParam().uri, kAutomationPolicy), GetParam().automation);
}

// The origin must match exactly. A longer host starting with localhost, another host, a blob of
// another origin, and about:blank with a fragment are all refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, MayNavigateTo,
    testing::Values(Navigation{"tallybook://localhost", true, true},
                    Navigation{"tallybook://localhost/", true, true},
                    Navigation{"tallybook://localhost/historique", true, true},
                    Navigation{"blob:tallybook://localhost/5f2c", true, true},
                    // Where WebDriver parks a window: never in the released app.
                    Navigation{"about:blank", false, true},
                    Navigation{"about:blank#x", false, false},
                    Navigation{"about:srcdoc", false, false},
                    Navigation{"tallybook://localhost.example.com/", false, false},
                    Navigation{"tallybook://other/", false, false},
                    Navigation{"blob:https://example.com/5f2c", false, false},
                    Navigation{"file:///etc/hostname", false, false},
                    Navigation{"http://127.0.0.1:9/", false, false},
                    Navigation{"data:text/html,<p>x", false, false},
                    Navigation{"", false, false}));

}  // namespace
}  // namespace tallybook
