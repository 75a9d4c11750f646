#!/usr/bin/env bash
# The instrumented runs: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the saved-state fuzzer for a minute, and the
# concurrency tests under ThreadSanitizer. Each has its own build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
asan="${ZOVRA_ASAN_BUILD_DIR:-$root/build-asan}"
tsan="${ZOVRA_TSAN_BUILD_DIR:-$root/build-tsan}"
. "$root/scripts/lib/stages.sh"

"$root/scripts/setup.sh"

configure() {
    local dir="$1"; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DZOVRA_BUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
    fi
}

stage "configure (asan)" configure "$asan" -DZOVRA_SANITIZE=address,undefined -DZOVRA_FUZZ=ON
stage "build (asan)" cmake --build "$asan"
asan_suite() (
    cd "$asan"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure --timeout 1800
)
stage "suite (asan)" asan_suite
stage "fuzzer" "$root/scripts/fuzz.sh" "${ZOVRA_FUZZ_SECONDS:-60}"

stage "configure (tsan)" configure "$tsan" -DZOVRA_SANITIZE=thread
stage "build (tsan)" cmake --build "$tsan" --target concurrency_tests lv2_lifecycle_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/concurrency/tsan.supp"
stage "concurrency (tsan)" "$tsan/concurrency_tests"
# The LV2's life from two host threads, its window included.
stage "lv2 lifecycle (tsan)" xvfb-run -a -s "-screen 0 1600x1000x24" "$tsan/lv2_lifecycle_tests"
