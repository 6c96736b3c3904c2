#pragma once

#include <string_view>

namespace tallybook {

// What the page may do to its window. The build that WebDriver drives needs
// two things the released app refuses: ending a session closes the window
// from the page, and the driver parks windows on about:blank.
struct PagePolicy {
  bool mayCloseWindow;
  bool mayShowBlankPage;
};

inline constexpr PagePolicy kReleasePolicy{.mayCloseWindow = false, .mayShowBlankPage = false};
inline constexpr PagePolicy kAutomationPolicy{.mayCloseWindow = true, .mayShowBlankPage = true};

// Only the page's own origin (and its blob: URLs, for downloads) may be shown.
bool mayNavigateTo(std::string_view uri, const PagePolicy& policy);

}  // namespace tallybook
