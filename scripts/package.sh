#!/usr/bin/env bash
# Builds the Debian package build/tallybook_<version>_<arch>.deb: the release
# executable only, with Debian's hardening flags, and its own page build so
# that build/web and build/host stay as they were.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
scripts/setup.sh
npm run --silent build -- --outDir "$PWD/build/package/web"

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
  -DTALLYBOOK_WEB_DIR="$PWD/build/package/web" -DTALLYBOOK_OUTPUT_DIR="$PWD/build/package/bin" >/dev/null
cmake --build build/package --target tallybook -j"$(nproc)"
rm -f build/tallybook_*.deb
cpack --config build/package/CPackConfig.cmake -B build/package/cpack >/dev/null
mv build/package/cpack/tallybook_*.deb build/
ls build/tallybook_*.deb
