#!/usr/bin/env bash
# Sets up the machine (once) and configures the build folder (once).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"

# CI builds with warnings as errors (ZOVRA_WARNINGS_AS_ERRORS=1); people on newer
# compilers, which warn about more, build without.
options=()
if [ "${ZOVRA_WARNINGS_AS_ERRORS:-0}" = 1 ]; then
    options+=(-DZOVRA_WARNINGS_AS_ERRORS=ON)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER="$root/scripts/lib/ccache-launch"
                  -DCMAKE_CXX_COMPILER_LAUNCHER="$root/scripts/lib/ccache-launch")
    fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "${options[@]}" "$@"
elif [ ${#options[@]} -gt 0 ]; then
    cmake "$build" "${options[@]}" > /dev/null
fi
