#!/usr/bin/env bash
# Set-up, build, and every test: the page's unit tests, end-to-end journeys on
# the real host, a short fuzzing run of the host's input handling, the Debian
# package installed, started and purged on this machine, and the host's own
# tests last, whose summary closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
npm run --silent check
npm test
scripts/build.sh
tests/e2e/run.sh
fuzz/run.sh 30
tests/package/test.sh
ctest --test-dir build/host --output-on-failure
