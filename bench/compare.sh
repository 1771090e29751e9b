#!/usr/bin/env bash
# KARVO beside the tools an analyst would otherwise pick, in one run and on
# the same data: statsmodels (SimpleExpSmoothing, Holt, ExponentialSmoothing
# with additive trend and period-12 season), R (forecast::ses, forecast::holt,
# stats::HoltWinters) and pandas ewm with times against simple exponential
# smoothing with fixed constants on an irregular series.
#
# Each figure is the median of REPEATS timed runs (default 5) after one
# warm-up. The peers are timed around their fit on data already in memory.
# KARVO reports with --timing: the fit (choosing the constants and running
# the smoothing with them, the part that matches a peer's fit) and the whole
# "Run Computation" (also reading the series text and writing the full
# report); the ratio is taken against the fit. The whole karvo-batch command
# (process start, file read, report to /dev/null) is in the table too, and
# on the irregular series it is set against pandas reading the same file
# (read_csv, then ewm with times), the two run in turn ("whole_pandas").
#
# Prints one line per comparison, "RATIO <name> <n> <peer seconds / karvo
# seconds>", then a table. Not part of ./test.sh.
#
#   bench/compare.sh                  everything (a few minutes)
#   SIZES="1000 10000" bench/compare.sh
#   ONLY="whole_pandas" bench/compare.sh   only the groups named: regular (SES and
#                                     Holt), hw, ewm, whole_pandas
#   KARVO_BATCH=path/to/karvo-batch bench/compare.sh
#   HW_SIZES=none bench/compare.sh    leaves the Holt-Winters comparisons out
set -euo pipefail
cd "$(dirname "$0")/.."

# setting NAME DEFAULT PATTERN WHAT: NAME keeps its value when it is set (an
# empty value too) and takes DEFAULT only when it is unset; a value that does
# not match PATTERN stops the script before anything is built.
setting() {
    local name=$1 default=$2 pattern=$3 what=$4
    [ -n "${!name+set}" ] || printf -v "$name" '%s' "$default"
    if ! [[ ${!name} =~ $pattern ]]; then
        echo "bench/compare.sh: $name=\"${!name}\": expected $what (unset it for the default \"$default\")" >&2
        exit 2
    fi
}
sizes='^ *(none|[1-9][0-9]*( +[1-9][0-9]*)*) *$'
sizes_text='whole numbers above 0 separated by spaces, or "none"'
setting REPEATS 5 '^[1-9][0-9]*$' 'a whole number above 0'
setting SIZES "1000 10000 100000" "$sizes" "$sizes_text"
setting HW_SIZES "1000 10000" "$sizes" "$sizes_text"
setting EWM_SIZES "10000 100000 1000000" "$sizes" "$sizes_text"
setting WHOLE_SIZES "1000000" "$sizes" "$sizes_text"
setting ONLY "regular hw ewm whole_pandas" '^ *(regular|hw|ewm|whole_pandas)( +(regular|hw|ewm|whole_pandas))* *$' \
        'group names out of regular, hw, ewm and whole_pandas, separated by spaces'
for name in SIZES HW_SIZES EWM_SIZES WHOLE_SIZES; do
    [[ ${!name} =~ none ]] && printf -v "$name" '%s' ""
done

source scripts/packages.sh
karvo_install_missing cmake make g++ python3 python3-numpy python3-statsmodels python3-pandas \
                      r-base-core r-cran-forecast
# A group runs when ONLY names it.
only() { [[ " $ONLY " == *" $1 "* ]]; }
# Debian's interpreter, where Debian's statsmodels and pandas live.
PY=/usr/bin/python3
# Some machines set these for old OpenBLAS builds; they slow a current numpy.
peer() { env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$@"; }

if [ -z "${KARVO_BATCH:-}" ]; then
    mkdir -p build-compare
    if ! { cmake -S . -B build-compare -DCMAKE_BUILD_TYPE=Release -DKARVO_GUI=OFF -DKARVO_BENCH=OFF &&
           cmake --build build-compare --target karvo-batch -j"$(nproc)"; } >build-compare/build.log 2>&1; then
        cat build-compare/build.log
        exit 1
    fi
    KARVO_BATCH=build-compare/batch/karvo-batch
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- The series: trend + period-12 season + noise (regular), and an
# irregular one for the moving average; fixed seeds.
cat >"$work/generate.py" <<'EOF'
import sys
import numpy as np
kind, n, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = np.random.default_rng(20240611 + n)
if kind == "regular":
    i = np.arange(1, n + 1)
    v = 100 + 0.05 * i + 10 * np.sin(2 * np.pi * i / 12) + rng.normal(0, 2, n)
    np.savetxt(path, v, fmt="%.6f")
else:
    t = np.cumsum(rng.uniform(0.2, 2.8, n))
    v = 50 + np.cumsum(rng.normal(0, 0.2, n)) + rng.normal(0, 1, n)
    np.savetxt(path, np.column_stack([t, v]), fmt="%.6f", delimiter="\t")
EOF

# --- statsmodels and pandas: median seconds of the fit.
cat >"$work/python_peer.py" <<'EOF'
import sys, time, warnings
import numpy as np
warnings.filterwarnings("ignore")
model, path, repeats = sys.argv[1], sys.argv[2], int(sys.argv[3])
if model == "ewm":
    import pandas as pd
    data = np.loadtxt(path)
    # One time unit of the series is one second.
    times = pd.to_datetime(np.round(data[:, 0] * 1e9).astype("int64"))
    series = pd.Series(data[:, 1], index=times)
    halflife = pd.Timedelta(seconds=float(sys.argv[4]))
    fit = lambda: series.ewm(halflife=halflife, times=series.index).mean()
else:
    from statsmodels.tsa.holtwinters import SimpleExpSmoothing, Holt, ExponentialSmoothing
    y = np.loadtxt(path)
    fit = {
        "ses": lambda: SimpleExpSmoothing(y, initialization_method="estimated").fit(),
        "holt": lambda: Holt(y, initialization_method="estimated").fit(),
        "hw": lambda: ExponentialSmoothing(y, trend="add", seasonal="add", seasonal_periods=12,
                                           initialization_method="estimated").fit(),
    }[model]
fit()
seconds = []
for _ in range(repeats):
    start = time.perf_counter()
    fit()
    seconds.append(time.perf_counter() - start)
print("%.9f" % float(np.median(seconds)))
EOF

# --- R: median seconds of forecast::ses, forecast::holt, stats::HoltWinters.
cat >"$work/r_peer.R" <<'EOF'
suppressMessages(library(forecast))
args <- commandArgs(TRUE)
model <- args[1]; y <- scan(args[2], quiet = TRUE); repeats <- as.integer(args[3])
fit <- switch(model,
    ses = function() ses(y),
    holt = function() holt(y),
    hw = { series <- ts(y, frequency = 12); function() HoltWinters(series) })
# HoltWinters warns when its optimiser ends early on a long series; the fit stands.
quiet <- function() suppressWarnings(invisible(fit()))
quiet()
seconds <- numeric(repeats)
for (k in seq_len(repeats)) {
    start <- Sys.time(); quiet(); seconds[k] <- as.numeric(Sys.time() - start, units = "secs")
}
cat(sprintf("%.9f\n", median(seconds)))
EOF

# --- pandas from the file: read_csv and ewm with times, timed inside its
# process (the interpreter's start and imports left out).
cat >"$work/pandas_whole.py" <<'EOF'
import sys, time
import pandas as pd
path, halflife = sys.argv[1], float(sys.argv[2])
start = time.perf_counter()
frame = pd.read_csv(path, sep="\t", header=None, names=["t", "v"])
times = pd.to_datetime((frame["t"] * 1e9).round().astype("int64"))
frame["v"].ewm(halflife=pd.Timedelta(seconds=halflife), times=times).mean()
print("%.9f" % (time.perf_counter() - start))
EOF

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# karvo_time FILE SETTINGS... -> "fit_seconds run_seconds command_seconds runs" (medians)
karvo_time() {
    local file=$1; shift
    local args=()
    for setting in "$@"; do args+=(--set "$setting"); done
    "$KARVO_BATCH" "${args[@]}" --timing "$file" >/dev/null 2>&1   # warm-up
    local fits=() runs=() commands=() count=0
    for _ in $(seq "$REPEATS"); do
        local start end err
        start=$(date +%s.%N)
        err=$("$KARVO_BATCH" "${args[@]}" --timing "$file" 2>&1 >/dev/null)
        end=$(date +%s.%N)
        runs+=("$(echo "$err" | awk '/^run_seconds/ { print $2 }')")
        fits+=("$(echo "$err" | awk '/^run_seconds/ { print $4 }')")
        count=$(echo "$err" | awk '/^run_seconds/ { print $6 }')
        commands+=("$(echo "$end - $start" | bc -l)")
    done
    echo "$(printf '%s\n' "${fits[@]}" | median) $(printf '%s\n' "${runs[@]}" | median)" \
         "$(printf '%s\n' "${commands[@]}" | median) $count"
}

m=method_specification
common=("$m.use_all_for_initialization=0" "$m.initial_count=24" "$m.criterion=0")
ses=("$m.method=0" "$m.optim_alpha=1" "$m.gamma_value=0" "$m.damp_value=1" "${common[@]}")
holt=("$m.method=4" "$m.optim_alpha=1" "$m.optim_gamma=1" "$m.damp_value=1" "${common[@]}")
hw=("$m.method=6" "$m.optim_alpha=1" "$m.optim_gamma=1" "$m.optim_delta=1" "$m.period_length=12"
    "${common[@]}")
halflife=5
ewm_alpha=$(echo "1 - e(l(0.5) / $halflife)" | bc -l)
ewm=("$m.method=0" "$m.alpha_value=$ewm_alpha" "$m.gamma_value=0" "$m.damp_value=1"
     "$m.use_all_for_initialization=0" "$m.initial_count=1")

rows=()
compare() {   # compare NAME N PEER_SECONDS KARVO_FIT KARVO_RUN KARVO_COMMAND RUNS
    local ratio whole
    ratio=$(echo "$3 / $4" | bc -l)
    whole=$(echo "$3 / $5" | bc -l)
    printf 'RATIO %s %s %.3f\n' "$1" "$2" "$ratio"
    rows+=("$(printf '%-17s %8s %6s %11.6f %11.6f %11.6f %11.6f %8.2f %8.2f' \
              "$1" "$2" "$7" "$3" "$4" "$5" "$6" "$ratio" "$whole")")
}

for n in $(only regular && echo "$SIZES"); do
    file="$work/regular_$n.txt"
    peer "$PY" "$work/generate.py" regular "$n" "$file"
    read -r fit run command runs < <(karvo_time "$file" "${ses[@]}")
    compare ses_statsmodels "$n" "$(peer "$PY" "$work/python_peer.py" ses "$file" "$REPEATS")" "$fit" "$run" "$command" "$runs"
    compare ses_forecast "$n" "$(peer Rscript "$work/r_peer.R" ses "$file" "$REPEATS")" "$fit" "$run" "$command" "$runs"
    read -r fit run command runs < <(karvo_time "$file" "${holt[@]}")
    compare holt_statsmodels "$n" "$(peer "$PY" "$work/python_peer.py" holt "$file" "$REPEATS")" "$fit" "$run" "$command" "$runs"
    compare holt_forecast "$n" "$(peer Rscript "$work/r_peer.R" holt "$file" "$REPEATS")" "$fit" "$run" "$command" "$runs"
done
for n in $(only hw && echo "$HW_SIZES"); do
    file="$work/regular_$n.txt"
    [ -f "$file" ] || peer "$PY" "$work/generate.py" regular "$n" "$file"
    read -r fit run command runs < <(karvo_time "$file" "${hw[@]}")
    compare hw_statsmodels "$n" "$(peer "$PY" "$work/python_peer.py" hw "$file" "$REPEATS")" "$fit" "$run" "$command" "$runs"
    compare hw_stats "$n" "$(peer Rscript "$work/r_peer.R" hw "$file" "$REPEATS")" "$fit" "$run" "$command" "$runs"
done
for n in $(only ewm && echo "$EWM_SIZES"); do
    file="$work/irregular_$n.txt"
    peer "$PY" "$work/generate.py" irregular "$n" "$file"
    read -r fit run command runs < <(karvo_time "$file" "${ewm[@]}")
    compare ewm_pandas "$n" "$(peer "$PY" "$work/python_peer.py" ewm "$file" "$REPEATS" "$halflife")" "$fit" "$run" "$command" "$runs"
done

# whole_time FILE SETTINGS... -> "pandas_seconds command_seconds" (medians),
# karvo-batch's whole command and pandas run in turn.
whole_time() {
    local file=$1; shift
    local args=(--set settings.write_history=0)
    for setting in "$@"; do args+=(--set "$setting"); done
    "$KARVO_BATCH" "${args[@]}" "$file" >/dev/null 2>&1   # warm-up
    peer "$PY" "$work/pandas_whole.py" "$file" "$halflife" >/dev/null
    local commands=() pandas=()
    for _ in $(seq "$REPEATS"); do
        local start end
        start=$(date +%s.%N)
        "$KARVO_BATCH" "${args[@]}" "$file" >/dev/null 2>&1
        end=$(date +%s.%N)
        commands+=("$(echo "$end - $start" | bc -l)")
        pandas+=("$(peer "$PY" "$work/pandas_whole.py" "$file" "$halflife")")
    done
    echo "$(printf '%s\n' "${pandas[@]}" | median) $(printf '%s\n' "${commands[@]}" | median)"
}
for n in $(only whole_pandas && echo "$WHOLE_SIZES"); do
    file="$work/irregular_$n.txt"
    [ -f "$file" ] || peer "$PY" "$work/generate.py" irregular "$n" "$file"
    read -r pandas command < <(whole_time "$file" "${ewm[@]}")
    ratio=$(echo "$pandas / $command" | bc -l)
    printf 'RATIO whole_pandas %s %.3f\n' "$n" "$ratio"
    rows+=("$(printf '%-17s %8s %6s %11.6f %11s %11s %11.6f %8.2f %8s' \
              whole_pandas "$n" 1 "$pandas" - - "$command" "$ratio" -)")
done

echo
echo "Medians of $REPEATS runs after a warm-up, seconds. Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)."
printf '%-17s %8s %6s %11s %11s %11s %11s %8s %8s\n' comparison n runs peer karvo_fit karvo_run \
       karvo_cmd ratio ratio_run
printf '%s\n' "${rows[@]}"
echo "ratio = peer / karvo_fit (the constants chosen and the smoothing run with them); karvo_run"
echo "adds reading the series text and the whole report (\"Run Computation\"), ratio_run = peer /"
echo "karvo_run; karvo_cmd is the whole karvo-batch command; runs = engine runs of KARVO's search."
echo "whole_pandas: pandas read_csv + ewm(times=...) from the file against the whole karvo-batch"
echo "command with the full report (no historical rows); ratio = pandas / karvo_cmd."
