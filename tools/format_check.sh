#!/bin/sh
# Checks the C++ lines a change touched against .clang-format: only the
# lines that differ from BASE (default HEAD~1, so in a fresh clone the last
# commit), so older code keeps its layout until it is next changed. Prints
# what clang-format would write and exits 1 when a touched line differs.
#   tools/format_check.sh [BASE]
# `git clang-format BASE` rewrites those lines in place.
set -eu
cd "$(dirname "$0")/.."
base=${1:-HEAD~1}
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "format check: no $base to compare with"
    exit 0
fi
out=$(git clang-format --diff --extensions c,cc,cpp,h,hpp "$base" 2>&1) || true
case "$out" in
*"diff --git"*)
    echo "format check: these lines changed since $base are not laid out as .clang-format says:"
    echo "$out"
    exit 1
    ;;
esac
echo "format check: the lines changed since $base are laid out as .clang-format says"
