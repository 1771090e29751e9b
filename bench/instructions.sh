#!/bin/sh
# Instructions per observation of one engine run and of one search point
# (the run and its criterion), counted by callgrind: a figure that does not
# move with the host's load. Usage: bench/instructions.sh [BUILD_DIR]
set -eu
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
n=10000

count() {   # program, entry function, benchmark name
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$2(*" \
        "$build/bench/$1" --benchmark_filter="^$3\$" --benchmark_min_time=0 >/dev/null 2>&1
    total=$(callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
    calls=$(callgrind_annotate --inclusive=yes --tree=caller "$out/cg" 2>/dev/null |
        grep -B1 -F "*  " | grep -A1 -F "< " | grep -B1 -F "$2(" | sed -n 's/.*(\([0-9]*\)x).*/\1/p' | head -1)
    echo "$3 $(awk -v t="$total" -v c="${calls:-1}" -v n="$n" 'BEGIN { printf "%.1f", t / c / n }')"
}

for irregular in 0 1; do
    for code in 0 1 2 3 4 5 6 7 8; do
        count engine_bench karvo::run "BM_Method/code:$code/irregular:$irregular/n:$n"
    done
    for name in BM_SimplePlain BM_HoltWintersHarmonics BM_HoltWintersMultiplicative; do
        count engine_bench karvo::run "$name/irregular:$irregular/n:$n"
    done
    for name in BM_CriterionPlainSimple BM_CriterionDampedSimple BM_CriterionHoltWinters; do
        count criterion_bench karvo::criterium "$name/irregular:$irregular/n:$n"
    done
done
