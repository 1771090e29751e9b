#!/usr/bin/env bash
# Large and hostile data files through karvo-batch: a 100 MB series, 10^6
# lines, NUL bytes, random bytes, a line of 10^6 characters, numbers at the
# ends of a double, times 10^15 apart, every method with every constant
# optimised. Each must end with a report (exit 0) or a stop message (exit 1)
# within the time limit, and no report may show NAN or INF. Prints the
# elapsed time and peak memory of each run.
#
#   bench/hostile_files.sh [karvo-batch]     default: build/batch/karvo-batch
#
# A karvo-batch built with KARVO_SANITIZE=ON also has its sanitizer reports
# counted as failures.
#
# Environment: KARVO_HOSTILE_DIR (scratch folder, default a temporary one,
# removed at the end), KARVO_HOSTILE_LIMIT (seconds per run, default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
karvo_install_missing time python3

batch=${1:-build/batch/karvo-batch}
if [ ! -x "$batch" ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)" --target karvo-batch
fi
limit=${KARVO_HOSTILE_LIMIT:-300}
scratch=${KARVO_HOSTILE_DIR:-$(mktemp -d)}
[ -z "${KARVO_HOSTILE_DIR:-}" ] && trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"

python3 - "$scratch" <<'EOF'
import os, sys
d = sys.argv[1]
def write(name, data):
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)
def lines(n, line):
    return ''.join(line(i) for i in range(1, n + 1)).encode()
# About 100 MB of observations (7.7 million lines), and 10^6 lines.
write('series_100mb.txt', lines(7_700_000, lambda i: '%d\t%d.%02d\n' % (i, 100 + i % 37, i % 100)))
write('lines_1e6.txt', lines(1_000_000, lambda i: '%d\n' % (i % 97 + 10)))
write('comment_100mb.txt', b'1\n2\n/' + b'x' * 100_000_000 + b'\n3\n')
write('nul_bytes.bin', b'\0' * 10_000_000)
write('random_bytes.bin', os.urandom(10_000_000))
write('line_1e6_digits.txt', b'1\n' + b'1' * 1_000_000 + b'\n')
write('line_1e6_blanks.txt', b'1\n2\n' + b' ' * 1_000_000 + b'3\n')
write('values_1e308.txt', lines(50, lambda i: '%d\t%s\n' % (i, '1e308' if i % 2 else '-1e308')))
write('values_1e-320.txt', lines(50, lambda i: '%d\t%de-320\n' % (i, i % 5 + 1)))
write('times_1e15_apart.txt', lines(50, lambda i: '%de15\t%d\n' % (i, i % 7)))
write('steep_growth.txt', lines(40, lambda i: '%d\t1e%d\n' % (i, 7 * i)))
# Tables.
ok_rows = ''.join('a,2026-03-%02dT08:00:00,%d\n' % (i, i % 7) for i in range(1, 29))
write('table_no_header.csv', ('a,2026-03-01,1\n' + ok_rows).encode())
write('table_missing_column.csv', ('unique_id,ds,value\n' + ok_rows).encode())
write('table_ragged.csv', ('unique_id,ds,y\n' + ok_rows + 'a,2026-04-01\n').encode())
write('table_open_quote.csv', ('unique_id,ds,y\n' + ok_rows + '"a,2026-04-01,1\n' + ok_rows).encode())
write('table_bom_crlf.csv', b'\xef\xbb\xbf' + ('unique_id,ds,y\n' + ok_rows).replace('\n', '\r\n').encode())
write('table_field_1e6.csv', ('unique_id,ds,y\n' + ok_rows).encode() + b'b,1,' + b'9' * 1_000_000 + b'\n')
write('table_binary.csv', b'unique_id,ds,y\n' + os.urandom(1_000_000))
write('table_bad_dates.csv', ('unique_id,ds,y\n' + ok_rows + 'b,2026-02-30,1\nb,2026-03-01,2\n'
                              'c,2026-03-01T24:00:01,1\nc,2026-03-02,2\n').encode())
with open(os.path.join(d, 'table_rows_1e7.csv'), 'w') as f:
    f.write('unique_id,ds,y\n')
    for s in range(50_000):
        f.write(''.join('s%d,%d,%d.%d\n' % (s, i, 10 + (i * 7 + s) % 13, i % 10) for i in range(1, 201)))
EOF

failures=0
run() {   # name, data file, karvo-batch options...
    local name=$1 data=$2
    shift 2
    local out="$scratch/out.txt" err="$scratch/err.txt" stats="$scratch/time.txt" status=0
    timeout "$limit" /usr/bin/time -o "$stats" -f '%e s, %M KB' \
        "$batch" --settings /dev/null "$@" "$scratch/$data" >"$out" 2>"$err" || status=$?
    local verdict=ok
    if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then verdict="FAILED (exit $status)"; fi
    if grep -qwE 'NAN|INF|-INF' "$out"; then verdict="FAILED (non-finite number in the report)"; fi
    if grep -qaE 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:' "$err"; then
        verdict="FAILED (sanitizer report)"
    fi
    [ "$verdict" != ok ] && failures=$((failures + 1))
    local message
    message=$(head -c 300 "$err" | tr -d '\0' | tail -n 1 | cut -c1-70)
    printf '%-42s %-8s %-22s exit %s %s\n' "$name" "$verdict" "$(tail -n 1 "$stats" 2>/dev/null)" "$status" "$message"
}

# A table: exit 0 or 1, no sanitizer report, no non-finite number in the
# results; "line" as the last argument asks for a message that names a line.
run_table() {   # name, table file, [line]
    local name=$1 data=$2 want=${3:-}
    local out="$scratch/out.json" err="$scratch/err.txt" stats="$scratch/time.txt" status=0
    rm -f "$out"
    timeout "$limit" /usr/bin/time -o "$stats" -f '%e s, %M KB' \
        "$batch" --settings /dev/null --optimise alpha --table "$scratch/$data" --output "$out" >/dev/null 2>"$err" ||
        status=$?
    local verdict=ok
    if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then verdict="FAILED (exit $status)"; fi
    if [ -f "$out" ] && grep -qaE 'NaN|Infinity' "$out"; then verdict="FAILED (non-finite number in the results)"; fi
    if [ "$want" = line ] && ! grep -qaE ':[0-9]+: |line [0-9]+' "$err"; then verdict="FAILED (no line named)"; fi
    if grep -qaE 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:' "$err"; then
        verdict="FAILED (sanitizer report)"
    fi
    [ "$verdict" != ok ] && failures=$((failures + 1))
    local message
    message=$(head -c 300 "$err" | tr -d '\0' | head -n 1 | sed "s|$scratch/||" | cut -c1-70)
    printf '%-42s %-8s %-22s exit %s %s\n' "$name" "$verdict" "$(tail -n 1 "$stats" 2>/dev/null)" "$status" "$message"
}

run_table "table without a header row" table_no_header.csv line
run_table "table without the value column" table_missing_column.csv line
run_table "table with a short row" table_ragged.csv line
run_table "table with an open quote" table_open_quote.csv line
run_table "table with a BOM and CRLF" table_bom_crlf.csv
run_table "table with a field of 10^6 digits" table_field_1e6.csv line
run_table "table of random bytes" table_binary.csv
run_table "table with 2026-02-30 and 24:00:01" table_bad_dates.csv line
run_table "table of 10^7 rows (50000 series)" table_rows_1e7.csv

optimise_all=(--set method_specification.optim_alpha=1 --set method_specification.optim_gamma=1
              --set method_specification.optim_damp=1 --set method_specification.optim_delta=1)
run "100 MB series, simple smoothing" series_100mb.txt
run "10^6 lines, alpha optimised" lines_1e6.txt --set method_specification.optim_alpha=1
run "10^6 lines, Holt-Winters, all optimised" lines_1e6.txt --set method_specification.method=6 "${optimise_all[@]}"
run "100 MB comment line" comment_100mb.txt
run "10 MB of NUL bytes" nul_bytes.bin
run "10 MB of random bytes" random_bytes.bin
run "a line of 10^6 digits" line_1e6_digits.txt
run "a line of 10^6 blanks" line_1e6_blanks.txt
for method in 0 1 2 3 4 5 6 7 8; do
    for data in values_1e308.txt values_1e-320.txt times_1e15_apart.txt; do
        run "method $method, $data" "$data" --set method_specification.method=$method "${optimise_all[@]}" \
            --set settings.write_history=1
    done
    for transformation in 1 2; do
        run "method $method, steep growth, transformation $transformation" steep_growth.txt \
            --set method_specification.method=$method --set method_specification.transformation=$transformation \
            --set forecasts_parameters.horizon=1000 --set forecasts_parameters.step=10
    done
done
run "horizon 1e308, step 1e-300" lines_1e6.txt --set forecasts_parameters.horizon=1e308 \
    --set forecasts_parameters.step=1e-300
echo "$failures failed"
[ "$failures" -eq 0 ]
