#!/usr/bin/env bash
# Runs the saved-state fuzzer: ./scripts/fuzz.sh [seconds] (default 60), or
# ZOVRA_FUZZ_RUNS=N for a fixed number of executions. Needs the instrumented
# build made by scripts/sanitize.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_ASAN_BUILD_DIR:-$root/build-asan}"
seconds="${1:-60}"

corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
cp -n "$root"/tests/fuzz/seeds/* "$corpus"/ 2>/dev/null || true

limits=(-max_total_time="$seconds")
if [ -n "${ZOVRA_FUZZ_RUNS:-}" ]; then
    limits=(-runs="$ZOVRA_FUZZ_RUNS")
fi

# Saves grow with every parameter child the input adds; 64 KiB inputs are plenty.
"$build/state_fuzzer" "${limits[@]}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus"
