// The test build: WebKitWebDriver starts it with --automation.
#include "run.hpp"

#include <string_view>

int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) automation = automation || std::string_view(argv[i]) == "--automation";
  tallybook::run(automation);
}
