#!/usr/bin/env bash
# Runs the saved-state fuzzer: ./scripts/fuzz.sh [seconds] [libFuzzer flags...]
# (default 60 s), or ZOVRA_FUZZ_RUNS=N for a fixed number of executions. Needs
# the instrumented build made by scripts/sanitize.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_ASAN_BUILD_DIR:-$root/build-asan}"
seconds="${1:-60}"
shift || true

corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
cp -n "$root"/tests/fuzz/seeds/* "$corpus"/ 2>/dev/null || true

limits=(-max_total_time="$seconds")
if [ -n "${ZOVRA_FUZZ_RUNS:-}" ]; then
    limits=(-runs="$ZOVRA_FUZZ_RUNS")
fi

# Saved states are well under 1 KiB; 4 KiB leaves room for the mutations that matter.
"$build/state_fuzzer" "${limits[@]}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/" \
    -print_final_stats=1 "$@" "$corpus"
