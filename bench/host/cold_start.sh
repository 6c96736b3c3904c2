#!/usr/bin/env bash
# Cold start to first paint, the app against a bare WebKitGTK page over the
# same scheme (goal: at most 1.3 times the baseline), and the resident memory
# of all processes of each, under Xvfb. Run after scripts/build.sh:
#   dbus-run-session -- bench/host/cold_start.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
probe=build/host/bench/host/cold_start
runs=${1:-7}

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache NO_AT_BRIDGE=1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

measure() {  # measure <mode>: prints "<ms> <rss MiB>"
  local start out
  start=$(date +%s%N)
  out=$("$probe" "$1" 2>/dev/null)
  awk -v start="$start" '/painted_ns/ {ms = ($2 - start) / 1e6} /rss_kib/ {rss = $2 / 1024} END {printf "%.0f %.0f\n", ms, rss}' <<<"$out"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for _ in $(seq "$runs"); do
  measure minimal >>"$work/minimal"
  measure app >>"$work/app"
done
base=$(cut -d' ' -f1 "$work/minimal" | median)
app=$(cut -d' ' -f1 "$work/app" | median)
echo "cold start to first paint, median of $runs: app ${app} ms, bare WebKitGTK page ${base} ms," \
  "ratio $(awk -v a="$app" -v b="$base" 'BEGIN {printf "%.2f", a / b}') (goal: <= 1.3)"
echo "resident memory of all processes, median: app $(cut -d' ' -f2 "$work/app" | median) MiB," \
  "bare page $(cut -d' ' -f2 "$work/minimal" | median) MiB"
