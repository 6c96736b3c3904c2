// Compiles the page's build output into C++ source for the host:
//   bundle_compiler <page build dir> <output .cpp>
#include "bundle_builder.hpp"
#include "source_writer.hpp"

#include <exception>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bundle_compiler <page build dir> <output .cpp>\n";
    return 2;
  }
  try {
    const tallybook::BuiltBundle bundle = tallybook::buildBundle(tallybook::readTree(argv[1]));
    std::ofstream out(argv[2], std::ios::binary);
    tallybook::writeBundleSource(out, bundle);
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "bundle_compiler: " << e.what() << '\n';
    return 1;
  }
}
