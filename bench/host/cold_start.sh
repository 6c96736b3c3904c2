#!/usr/bin/env bash
# The real window on a stored document of 10,000 and of 100,000 transactions,
# against a bare WebKitGTK page started the same way in the same run, under
# Xvfb: launch to the dashboard's figures painted, one save, memory (PSS of
# all processes) after visiting every view, and the Brotli bytes fetched over
# the app's scheme. Prints medians. Run after scripts/build.sh:
#   dbus-run-session -- bench/host/cold_start.sh [runs] [sizes...]
set -euo pipefail
cd "$(dirname "$0")/../.."
probe=build/host/bench/host/cold_start
runs=${1:-5}
sizes=("${@:2}")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work NO_AT_BRIDGE=1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

measure() {  # measure <mode> <file>: appends the run's "name value" lines to <file>.<name>
  local start name value
  start=$(date +%s%N)
  "$probe" "$1" >"$work/out" 2>>"$work/log" || { echo "cold_start $1 failed:" >&2; tail -5 "$work/log" >&2; exit 1; }
  while read -r name value; do
    [ "$name" = painted_ns ] && value=$(( (value - start) / 1000000 ))
    echo "$value" >>"$2.$name"
  done <"$work/out"
}

median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in "${sizes[@]}"; do
  export XDG_DATA_HOME=$work/$size/data XDG_CACHE_HOME=$work/$size/cache
  mkdir -p "$work/$size"
  node_modules/.bin/tsx bench/host/make-document.ts "$size" "$work/$size/document.json"
  "$probe" seed "$work/$size/document.json" 2>>"$work/log"
  # One launch unmeasured: its save writes the first-paint record beside the
  # document, as the app's own saves do for every later start.
  "$probe" app >/dev/null 2>>"$work/log"
  for _ in $(seq "$runs"); do
    measure minimal "$work/$size/bare"
    measure app "$work/$size/app"
  done
  r=$work/$size/app b=$work/$size/bare
  echo "$size transactions, median of $runs runs:"
  echo "  launch to dashboard painted: app $(median $r.painted_ns) ms, bare page $(median $b.painted_ns) ms," \
    "ratio $(ratio "$(median $r.painted_ns)" "$(median $b.painted_ns)")"
  echo "  save after one change: $(median $r.save_main_cpu_ms) ms of the page's thread's CPU," \
    "complete after $(median $r.save_done_ms) ms; longest block under a ticking loop" \
    "$(median $r.save_longest_block_ms) ms (the thread waited $(median $r.save_cpu_wait_ms) ms for a CPU meanwhile)"
  echo "  PSS of all processes after every view: app $(( $(median $r.pss_kib) / 1024 )) MiB," \
    "bare page $(( $(median $b.pss_kib) / 1024 )) MiB, ratio $(ratio "$(median $r.pss_kib)" "$(median $b.pss_kib)")"
  echo "  Brotli bytes over tallybook://: $(median $r.bytes_before_paint) B before paint" \
    "($(median $r.requests_before_paint) requests), $(median $r.bytes_total) B in total"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
