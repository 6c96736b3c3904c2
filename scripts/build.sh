#!/usr/bin/env bash
# Builds the page into build/web, then the host (which embeds it) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
npm run --silent build
if [ -f CMakeLists.txt ]; then
  cmake -S . -B build/host -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/host -j"$(nproc)"
fi
