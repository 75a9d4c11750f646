#!/usr/bin/env bash
# Builds everything and runs the whole test suite (editor tests need a display,
# so the suite runs under a virtual X server), then the sanitizer, fuzzing and
# thread-safety runs. ZOVRA_SKIP_SANITIZERS=1 stops after the main suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"

"$root/scripts/configure.sh"
"$root/scripts/check_format.sh"

cmake --build "$build"
(
    cd "$build"
    xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure --timeout 900
)

if [ "${ZOVRA_SKIP_SANITIZERS:-0}" != 1 ]; then
    "$root/scripts/sanitize.sh"
fi
