#!/usr/bin/env bash
# Starts an installed tallybook on the display it is given until its window shows
# the dashboard, then quits it with Ctrl+Q. The release build has no WebDriver,
# so the dashboard is recognised on screen: with no records it draws its
# empty-cycle card (#1b1b1d, about 80,000 pixels), a colour absent from the
# window until the page is up.
# Usage: on_virtual_display.sh dashboard_check.sh <tallybook> <home>
#        (under dbus-run-session)
set -euo pipefail
app=$1
export HOME=$2 NO_AT_BRIDGE=1
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

card_pixels() {
  import -window "$1" -define histogram:unique-colors=true -format %c histogram:info:- 2>/dev/null |
    awk '/srgb\(27,27,29\)/ {n += $1} END {print n + 0}'
}

"$app" &
pid=$!
pids+=($pid)
window=
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  window=$(xdotool search --onlyvisible --name '^Tallybook$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && [ "$(card_pixels "$window")" -gt 50000 ] && break
  window=
  sleep 0.2
done
if [ -z "$window" ]; then echo "FAILED: no window showing the dashboard within 60 s"; exit 1; fi
echo "ok: the window shows the dashboard"

xdotool windowfocus --sync "$window" key ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAILED: still running 10 s after Quit"; exit 1; fi
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then echo "FAILED: Quit ended it with status $status"; exit 1; fi
echo "ok: Quit ends it with status 0"
