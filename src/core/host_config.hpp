#pragma once

#include <string_view>

namespace tallybook {

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  int width;  // of the page's area, in logical pixels
  int height;
  bool resizable;
};

struct HostConfig {
  std::string_view productName;
  std::string_view version;
  std::string_view identifier;  // also names the folder of the page's data
  std::string_view description;
  std::string_view authors;
  WindowConfig window;
};

inline constexpr HostConfig kHostConfig{
    .productName = "Tallybook",
    .version = "0.1.0",
    .identifier = "org.tallybookapp.desktop.Tallybook",
    .description = "A local-only budgeting app",
    .authors = "you",
    .window = {.label = "main", .title = "Tallybook", .width = 800, .height = 600, .resizable = true},
};

}  // namespace tallybook
