#!/usr/bin/env bash
# Checks that the C++ lines changed since a base commit follow .clang-format.
# Only changed lines are checked, so older code is reformatted as it is touched.
# usage: check_format.sh [BASE]   (default: ZOVRA_FORMAT_BASE, else the parent commit)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
base="${1:-${ZOVRA_FORMAT_BASE:-HEAD~1}}"
if ! git rev-parse --verify -q "$base^{commit}" > /dev/null; then
    echo "check_format: no commit $base to compare with; skipped"
    exit 0
fi
out=$(git clang-format --diff --extensions cpp,h "$base" -- Source tests tools benches || true)
case "$out" in
    ""|*"no modified files to format"*|*"did not modify any files"*)
        echo "check_format: lines changed since $(git rev-parse --short "$base") are formatted" ;;
    *)
        echo "$out"
        echo "check_format: the lines above need formatting (run: git clang-format $base)"
        exit 1 ;;
esac
