#!/usr/bin/env bash
# The instrumented runs: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the saved-state fuzzer for a minute, and the
# concurrency tests under ThreadSanitizer. Each has its own build folder.
#   scripts/sanitize.sh [all | build [asan|tsan] | run [asan|tsan]]
# "build" configures and builds (both folders, or the one named), "run" runs
# what they built, "all" (the default) does both. scripts/test.sh builds them
# in the background while the plain build, its suite and the hosts run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
asan="${ZOVRA_ASAN_BUILD_DIR:-$root/build-asan}"
tsan="${ZOVRA_TSAN_BUILD_DIR:-$root/build-tsan}"
mode="${1:-all}"
trees="${2:-asan tsan}"
. "$root/scripts/lib/stages.sh"

configure() {
    local dir="$1"; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        local launcher=()
        if command -v ccache >/dev/null 2>&1; then
            launcher=(-DCMAKE_C_COMPILER_LAUNCHER="$root/scripts/lib/ccache-launch"
                      -DCMAKE_CXX_COMPILER_LAUNCHER="$root/scripts/lib/ccache-launch")
        fi
        mkdir -p "$dir"
        # -O1: what the sanitizers' authors advise, and quicker to build than -O2.
        CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
            -DZOVRA_BUILD_BENCHMARKS=OFF "${launcher[@]}" "$@" > "$dir/configure.log" 2>&1 \
            || { cat "$dir/configure.log"; return 1; }
    fi
}

# Each tree marks itself built, so a caller can start on one while the other builds.
built_mark() { echo "$1/.zovra-built"; }

build_asan() {
    rm -f "$(built_mark "$asan")"
    stage "configure (asan)" configure "$asan" -DZOVRA_SANITIZE=address,undefined -DZOVRA_FUZZ=ON
    stage "build (asan)" cmake --build "$asan"
    touch "$(built_mark "$asan")"
}

build_tsan() {
    rm -f "$(built_mark "$tsan")"
    stage "configure (tsan)" configure "$tsan" -DZOVRA_SANITIZE=thread
    stage "build (tsan)" cmake --build "$tsan" --target concurrency_tests lv2_lifecycle_tests clap_window_tests
    touch "$(built_mark "$tsan")"
}

asan_suite() (
    cd "$asan"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        xvfb-run -a -s "-screen 0 1600x1000x24" ctest -j2 --output-on-failure --timeout 1800
)

run_asan() {
    stage "suite (asan)" asan_suite
    stage "fuzzer" "$root/scripts/fuzz.sh" "${ZOVRA_FUZZ_SECONDS:-60}"
}

run_tsan() {
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/concurrency/tsan.supp"
    stage "concurrency (tsan)" "$tsan/concurrency_tests"
    # The LV2's life from two host threads, its window included.
    stage "lv2 lifecycle (tsan)" xvfb-run -a -s "-screen 0 1600x1000x24" "$tsan/lv2_lifecycle_tests"
    # The CLAP's message loop on the host's timers and descriptors, or on our thread.
    stage "clap window (tsan)" xvfb-run -a -s "-screen 0 1600x1000x24" "$tsan/clap_window_tests"
}

case "$mode" in
    build|run|all) ;;
    *) echo "usage: scripts/sanitize.sh [all | build [asan|tsan] | run [asan|tsan]]" >&2; exit 2 ;;
esac
if [ "$mode" != run ]; then
    "$root/scripts/setup.sh" > /dev/null
    for tree in $trees; do "build_$tree"; done
fi
if [ "$mode" != build ]; then
    for tree in $trees; do "run_$tree"; done
fi
