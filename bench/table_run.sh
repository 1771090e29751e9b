#!/usr/bin/env bash
# The table run against the same series through --report-dir: series per
# second and peak memory of each, for simple exponential smoothing (alpha
# optimised) and Holt-Winters (period 12, three constants optimised).
#
#   bench/table_run.sh [karvo-batch]     default: build/batch/karvo-batch
#
# Environment: KARVO_TABLE_SERIES (series in the table run, default 100000),
# KARVO_TABLE_DIR_SERIES (series in each comparison, default 5000: one file
# each), KARVO_TABLE_HW_SERIES (Holt-Winters series, default 2000),
# KARVO_TABLE_OBS (observations per series, default 200), KARVO_TABLE_SCRATCH
# (scratch folder, default a temporary one, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
karvo_install_missing time python3

batch=$(realpath "${1:-build/batch/karvo-batch}")
scratch=${KARVO_TABLE_SCRATCH:-$(mktemp -d)}
[ -z "${KARVO_TABLE_SCRATCH:-}" ] && trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"
series=${KARVO_TABLE_SERIES:-100000}
dirSeries=${KARVO_TABLE_DIR_SERIES:-5000}
hwSeries=${KARVO_TABLE_HW_SERIES:-2000}
obs=${KARVO_TABLE_OBS:-200}

# make NAME COUNT [files]: NAME.csv with COUNT irregular seasonal series, and
# with "files" also NAME.files/ holding each series as a data file.
make() {
    python3 - "$scratch/$1" "$2" "$obs" "${3:-}" <<'PY'
import math, os, random, sys
name, count, obs, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "files"
random.seed(7)
if files:
    os.makedirs(name + ".files", exist_ok=True)
with open(name + ".csv", "w") as table:
    table.write("unique_id,ds,y\n")
    for s in range(count):
        t, lines = 0.0, []
        for i in range(obs):
            t += random.uniform(0.5, 1.5)
            y = 10 + 0.01 * i + 3 * math.sin(t * 2 * math.pi / 12) + random.gauss(0, 1)
            lines.append(f"{t:.4f}\t{y:.4f}")
            table.write(f"s{s},{t:.4f},{y:.4f}\n")
        if files:
            with open(f"{name}.files/s{s}.txt", "w") as f:
                f.write("\n".join(lines) + "\n")
PY
}

# measure LABEL COUNT COMMAND...: elapsed seconds, series per second, peak MB.
measure() {
    local label=$1 count=$2
    shift 2
    /usr/bin/time -o "$scratch/time" -f '%e %M' "$@" >/dev/null 2>"$scratch/err" || true
    read -r seconds kb <"$scratch/time"
    python3 -c "import sys; s, kb, n = float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]); \
print(f'{sys.argv[4]:<44} {n:>7} series {s:8.2f} s {n / max(s, 1e-9):10.0f} series/s {kb / 1024:8.1f} MB peak')" \
        "$seconds" "$kb" "$count" "$label"
}

ses=(--method ses --optimise alpha)
hw=(--method holt-winters --period 12 --optimise alpha,gamma,delta)

make big "$series"
make ses "$dirSeries" files
make hw "$hwSeries" files
mkdir -p "$scratch/reports"

measure "SES table run, --output csv" "$series" "$batch" "${ses[@]}" --table "$scratch/big.csv" --output "$scratch/big.csv.out.csv"
for round in 1 2; do
    measure "SES table run, --output csv" "$dirSeries" "$batch" "${ses[@]}" --table "$scratch/ses.csv" --output "$scratch/out.csv"
    measure "SES --report-dir" "$dirSeries" bash -c 'cd "$0" && exec "$1" "${@:2}" --report-dir ../reports *.txt' \
        "$scratch/ses.files" "$batch" "${ses[@]}"
done
for round in 1 2; do
    measure "Holt-Winters table run, --output csv" "$hwSeries" "$batch" "${hw[@]}" --table "$scratch/hw.csv" --output "$scratch/out.csv"
    measure "Holt-Winters --report-dir" "$hwSeries" bash -c 'cd "$0" && exec "$1" "${@:2}" --report-dir ../reports *.txt' \
        "$scratch/hw.files" "$batch" "${hw[@]}"
done
