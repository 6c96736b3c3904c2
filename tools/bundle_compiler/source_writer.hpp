#pragma once

#include "bundle_builder.hpp"

#include <ostream>

namespace tallybook {

// C++ source defining `embeddedBundle()` with the bundle's streams as
// read-only data.
void writeBundleSource(std::ostream& out, const BuiltBundle& bundle);

}  // namespace tallybook
