#!/usr/bin/env bash
# Set-up, build, and every test: the page's unit tests, end-to-end journeys on
# the real host, a short fuzzing run of the host's input handling, and the
# host's own tests last, whose summary closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
npm run --silent check
npm test
scripts/build.sh
tests/e2e/run.sh
fuzz/run.sh 30
ctest --test-dir build/host --output-on-failure
