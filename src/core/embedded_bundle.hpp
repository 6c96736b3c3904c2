#pragma once

#include "asset_bundle.hpp"

namespace tallybook {

// The page, compiled in from its build output by tools/bundle_compiler.
const AssetBundle& embeddedBundle();

}  // namespace tallybook
