#!/usr/bin/env bash
# Runs the end-to-end suite against build/tallybook-automation on a virtual
# display, in a network namespace with loopback only: the app needs nothing
# beyond the machine, and the sync journeys' Syncthing daemons reach only each other.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NO_AT_BRIDGE=1
exec tests/e2e/netns.sh dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
  npx vitest run --config tests/e2e/vitest.config.ts "$@"
