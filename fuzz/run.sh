#!/usr/bin/env bash
# Builds the libFuzzer targets into build/fuzz and runs each for the given
# number of seconds (default 30) on its seed corpus; stops at the first finding,
# whose input lands in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
targets=(request_url resolve_asset asset_key content_type brotli_decode download_name sync_folder sync_route syncthing_config syncthing_rest)

cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTALLYBOOK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
# Only the fuzz targets: the app built here would carry the sanitizers.
cmake --build build/fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p build/fuzz/findings
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  log=build/fuzz/$target.log
  echo "== $target: ${seconds} s (log: $log)"
  # The progress lines go to the log; a finding prints the whole of it.
  if ! build/fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/"$target"- "$corpus" fuzz/corpus/"$target" >"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$log"
done
