#!/usr/bin/env bash
# Builds everything and runs the whole test suite (editor tests need a display,
# so the suite runs under a virtual X server), then the real hosts (Ardour, jalv,
# and pluginval and lv2lint where installed) and the packages, then the
# sanitizer, fuzzing and thread-safety runs. The instrumented trees build in the
# background from the start, at the lowest priority, on what the rest leaves
# idle (the hosts mostly wait on real time); the ThreadSanitizer tree goes on
# building while the AddressSanitizer runs.
# ZOVRA_SKIP_HOSTS=1 leaves out the real hosts and the packages,
# ZOVRA_SKIP_SANITIZERS=1 the instrumented runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"
asan="${ZOVRA_ASAN_BUILD_DIR:-$root/build-asan}"
tsan="${ZOVRA_TSAN_BUILD_DIR:-$root/build-tsan}"
export ZOVRA_ASAN_BUILD_DIR="$asan" ZOVRA_TSAN_BUILD_DIR="$tsan"
. "$root/scripts/lib/stages.sh"

stage "configure (release)" "$root/scripts/configure.sh"
stage "format check" "$root/scripts/check_format.sh"

instrumented=""
instrumented_log="$build/instrumented-build.log"
instrumented_status="$build/instrumented-build.status"
if [ "${ZOVRA_SKIP_SANITIZERS:-0}" != 1 ]; then
    mkdir -p "$build"
    rm -f "$asan/.zovra-built" "$tsan/.zovra-built" "$instrumented_status"
    # A session of its own, so stopping this script stops the whole build with it.
    # The kernel shares the processor between sessions first, so the session's
    # own share goes down too, where the kernel lets it.
    setsid bash -c 'echo 19 > /proc/self/autogroup 2> /dev/null; nice -n 19 "$0" build; echo $? > "$1"' \
        "$root/scripts/sanitize.sh" "$instrumented_status" > "$instrumented_log" 2>&1 &
    instrumented=$!
    stop_instrumented() {
        if [ -n "$instrumented" ]; then kill -- "-$instrumented" 2>/dev/null || true; fi
        if declare -F zovra_print_stages > /dev/null; then zovra_print_stages; fi
    }
    trap stop_instrumented EXIT
fi

stage "build (release, everything)" cmake --build "$build"
run_suite() (
    cd "$build" && xvfb-run -a -s "-screen 0 1600x1000x24" ctest -j2 --output-on-failure --timeout 900
)
stage "suite (release)" run_suite

if [ "${ZOVRA_SKIP_HOSTS:-0}" != 1 ]; then
    "$root/scripts/hosts.sh"
    # The Debian package and the archive, installed and removed as a user would.
    ZOVRA_BUILD_DIR="$build" stage "packages" "$root/scripts/package_test.sh"
fi

# Waits until the tree in $1 is built; fails, showing the build's output, if
# the background build ended without building it.
wait_for_tree() {
    while [ ! -f "$1/.zovra-built" ]; do
        if [ -f "$instrumented_status" ]; then
            cat "$instrumented_log"
            echo "test: the instrumented build of $1 failed" >&2
            return 1
        fi
        sleep 1
    done
}

if [ -n "$instrumented" ]; then
    stage "waiting for the asan build" wait_for_tree "$asan"
    "$root/scripts/sanitize.sh" run asan
    stage "waiting for the tsan build" wait_for_tree "$tsan"
    wait "$instrumented"
    instrumented=""
    "$root/scripts/sanitize.sh" run tsan
fi
