#!/usr/bin/env bash
# Builds everything and runs the whole test suite (editor tests need a display,
# so the suite runs under a virtual X server), then the real hosts (lv2lint,
# pluginval, Ardour, jalv) and the packages, then the sanitizer, fuzzing and
# thread-safety runs.
# ZOVRA_SKIP_HOSTS=1 leaves out the real hosts, ZOVRA_SKIP_SANITIZERS=1 the
# instrumented runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"
. "$root/scripts/lib/stages.sh"

stage "configure (release)" "$root/scripts/configure.sh"
stage "format check" "$root/scripts/check_format.sh"

# The validator builds once per machine; on a fresh one it builds beside the
# plug-in and the suite, using the core they leave idle.
pluginval="$root/../shared/tools/pluginval.sh"
validator_job=""
if [ "${ZOVRA_SKIP_HOSTS:-0}" != 1 ] && [ -x "$pluginval" ]; then
    nice "$pluginval" --build-only > "$build/pluginval-build.log" 2>&1 &
    validator_job=$!
fi

stage "build (release, everything)" cmake --build "$build"
run_suite() (
    cd "$build" && xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure --timeout 900
)
stage "suite (release)" run_suite

if [ -n "$validator_job" ] && ! wait "$validator_job"; then
    cat "$build/pluginval-build.log"
    exit 1
fi
if [ "${ZOVRA_SKIP_HOSTS:-0}" != 1 ]; then
    "$root/scripts/hosts.sh"
    # The Debian package and the archive, installed and removed as a user would.
    ZOVRA_BUILD_DIR="$build" stage "packages" "$root/scripts/package_test.sh"
fi

if [ "${ZOVRA_SKIP_SANITIZERS:-0}" != 1 ]; then
    "$root/scripts/sanitize.sh"
fi
