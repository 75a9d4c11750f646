#!/usr/bin/env bash
# Builds everything and runs the whole test suite (editor tests need a display,
# so the suite runs under a virtual X server), then the real hosts (Ardour, jalv,
# and pluginval and lv2lint where installed) and the packages, then the
# sanitizer, fuzzing and thread-safety runs. The instrumented builds compile
# while the hosts run, which mostly wait on real time.
# ZOVRA_SKIP_HOSTS=1 leaves out the real hosts and the packages,
# ZOVRA_SKIP_SANITIZERS=1 the instrumented runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"
. "$root/scripts/lib/stages.sh"

stage "configure (release)" "$root/scripts/configure.sh"
stage "format check" "$root/scripts/check_format.sh"
stage "build (release, everything)" cmake --build "$build"
run_suite() (
    cd "$build" && xvfb-run -a -s "-screen 0 1600x1000x24" ctest -j2 --output-on-failure --timeout 900
)
stage "suite (release)" run_suite

sanitizers=0
[ "${ZOVRA_SKIP_SANITIZERS:-0}" = 1 ] || sanitizers=1

instrumented_build=""
if [ $sanitizers = 1 ] && [ "${ZOVRA_SKIP_HOSTS:-0}" != 1 ]; then
    # Lowest priority, so the hosts keep their real-time pace; a session of its
    # own, so a failure here stops the whole build with it.
    setsid nice -n 19 "$root/scripts/sanitize.sh" build > "$build/instrumented-build.log" 2>&1 &
    instrumented_build=$!
    stop_instrumented_build() {
        if [ -n "$instrumented_build" ]; then kill -- "-$instrumented_build" 2>/dev/null || true; fi
        if declare -F zovra_print_stages > /dev/null; then zovra_print_stages; fi
    }
    trap stop_instrumented_build EXIT
fi

if [ "${ZOVRA_SKIP_HOSTS:-0}" != 1 ]; then
    "$root/scripts/hosts.sh"
    # The Debian package and the archive, installed and removed as a user would.
    ZOVRA_BUILD_DIR="$build" stage "packages" "$root/scripts/package_test.sh"
fi

if [ $sanitizers = 1 ]; then
    if [ -n "$instrumented_build" ]; then
        started=$SECONDS
        status=0
        wait "$instrumented_build" || status=$?
        instrumented_build=""
        grep '^stage: ' "$build/instrumented-build.log" | sed 's/$/ (beside the hosts)/' || true
        echo "stage: waiting for the instrumented builds: $((SECONDS - started)) s"
        if [ $status != 0 ]; then
            cat "$build/instrumented-build.log"
            exit $status
        fi
    else
        "$root/scripts/sanitize.sh" build
    fi
    "$root/scripts/sanitize.sh" run
fi
