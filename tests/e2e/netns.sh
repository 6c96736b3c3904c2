#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up, so
# that the Syncthing daemons, the apps and WebKitWebDriver reach each other and
# nothing else. Root gets a plain namespace; anyone else a user namespace too.
set -euo pipefail
if [ "$(id -u)" -eq 0 ]; then flags=(-n); else flags=(-r -n); fi
exec unshare "${flags[@]}" -- bash -c 'ip link set lo up && exec "$@"' netns "$@"
