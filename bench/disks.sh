#!/bin/sh
# Whole-machine speed on real programs: headless frames per second of each
# shared boot disk (run by the anydisk build) and of the sample game, the
# median of several runs. Given two or more build folders it runs them
# interleaved (A B A B ...) so a shared or busy machine slows both alike,
# and prints one column per build. Disks that are absent are skipped.
#
#   bench/disks.sh [-f frames] [-r runs] [-d disks_folder] build [build ...]
#
# e.g. bench/disks.sh -f 5000 -r 5 build /tmp/old/build
set -eu

frames=5000
runs=5
disks="$(dirname "$0")/../../shared/disks"
while getopts f:r:d: opt; do
    case $opt in
    f) frames=$OPTARG ;;
    r) runs=$OPTARG ;;
    d) disks=$OPTARG ;;
    *) echo "usage: $0 [-f frames] [-r runs] [-d disks_folder] build [build ...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-f frames] [-r runs] [-d disks_folder] build [build ...]" >&2; exit 2; }

# Seconds (with nanoseconds) one headless run takes; fails on a failed run.
run_once() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s.%N)
    awk "BEGIN { print $end - $start }"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One line per program: its name, then the command without the build prefix.
programs=$(mktemp)
trap 'rm -rf "$programs" "$programs.d"' EXIT
for d in "$disks"/*/; do
    [ -f "$d/disk.adf" ] && echo "$(basename "$d") anydisk $d/disk.adf" >>"$programs"
done
echo "sample sample @build@/sample-disk1.adf" >>"$programs"

printf '%-20s' "frames/s ($frames)"
for b in "$@"; do printf ' %14s' "$(basename "$(cd "$b/.." && pwd)")/$(basename "$b")"; done
echo
mkdir -p "$programs.d"
while read -r name program image; do
    i=0
    for b in "$@"; do : >"$programs.d/$i"; i=$((i + 1)); done
    r=0
    while [ $r -lt "$runs" ]; do
        i=0
        for b in "$@"; do
            img=$(echo "$image" | sed "s|@build@|$b|")
            if [ -x "$b/$program" ] && [ -f "$img" ]; then
                t=$(run_once "$b/$program" --headless --frames "$frames" "$img") && awk "BEGIN { print $frames / $t }" >>"$programs.d/$i"
            fi
            i=$((i + 1))
        done
        r=$((r + 1))
    done
    printf '%-20s' "$name"
    i=0
    for b in "$@"; do
        if [ -s "$programs.d/$i" ]; then printf ' %14.0f' "$(median <"$programs.d/$i")"; else printf ' %14s' -; fi
        i=$((i + 1))
    done
    echo
done <"$programs"
