#!/usr/bin/env bash
# Without an X or Wayland display the app ends through its own start-up
# failure path: status 101, a clear message, and no data folder created.
# Usage: no_display_test.sh <tallybook>
set -uo pipefail
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# An empty runtime folder, or GDK would find a Wayland socket there by default.
env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" NO_AT_BRIDGE=1 "$app" 2>"$work/stderr"
status=$?

failures=0
check() {  # check <description> <expected> <actual>
  if [ "$2" == "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}
check "exits with the start-up failure status" 101 "$status"
check "says why" yes "$(grep -q 'cannot open a display' "$work/stderr" && echo yes || cat "$work/stderr")"
check "creates no data folder" no "$([ -e "$work/data" ] && echo yes || echo no)"
((failures == 0))
