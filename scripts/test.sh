#!/usr/bin/env bash
# Set-up, build, and every test: the page's unit tests, the host's tests, end-to-end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
npm run --silent check
npm test
scripts/build.sh
ctest --test-dir build/host --output-on-failure
tests/e2e/run.sh
fuzz/run.sh 30
