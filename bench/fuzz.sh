#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for the
# given time, all in parallel, one core each.
#
#   bench/fuzz.sh [seconds] [target...]     default: 600 s, every target
#
# Targets: number_text_fuzz settings_fuzz series_reader_fuzz pipeline_fuzz table_fuzz.
# The seeds in fuzz/corpus/<name>/ (the target without _fuzz) stay untouched;
# what the fuzzer finds grows in build-fuzz/corpus/<target>/. Defects (crashes, sanitizer reports,
# hangs over 10 s, out-of-memory) are kept in build-fuzz/artifacts/<target>/
# and the run goes on (fork mode); the script then exits with 1.
# Reproduce one with: build-fuzz/fuzz/<target> <artifact file>
#
# Environment: KARVO_FUZZ_BUILD (build tree, default build-fuzz),
# KARVO_FUZZ_SOURCE (source tree, default this one), KARVO_FUZZ_MAX_FORECASTS
# (pipeline_fuzz skips inputs asking for more future forecasts; default
# 100000: the report's limit of 10^6 rows takes 2 to 5 s in a plain build but
# over the 10 s hang limit under the sanitizers; 0 skips nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/packages.sh
karvo_install_missing clang libclang-rt-dev cmake make

seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(number_text_fuzz settings_fuzz series_reader_fuzz pipeline_fuzz table_fuzz)
build=${KARVO_FUZZ_BUILD:-$root/build-fuzz}
source_dir=${KARVO_FUZZ_SOURCE:-$root}

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKARVO_FUZZ=ON -DKARVO_SANITIZE=ON -DKARVO_GUI=OFF -DKARVO_TEST=OFF -DKARVO_BENCH=OFF >/dev/null
cmake --build "$build" -j"${#targets[@]}" --target "${targets[@]}"

max_len() {
    case $1 in
        number_text_fuzz) echo 4096 ;;
        settings_fuzz) echo 8192 ;;
        *) echo 16384 ;;
    esac
}

export KARVO_FUZZ_MAX_FORECASTS=${KARVO_FUZZ_MAX_FORECASTS:-100000}
[ "$KARVO_FUZZ_MAX_FORECASTS" = 0 ] && unset KARVO_FUZZ_MAX_FORECASTS
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target" "$build/artifacts/$target" "$build/logs"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len="$(max_len "$target")"
             -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1
             -artifact_prefix="$build/artifacts/$target/")
    dictionary=$source_dir/fuzz/${target%_fuzz}.dict
    [ -f "$dictionary" ] && options+=(-dict="$dictionary")
    corpora=("$build/corpus/$target")
    seeds=$source_dir/fuzz/corpus/${target%_fuzz}
    [ -d "$seeds" ] && corpora+=("$seeds")
    (cd "$build/logs" && "$build/fuzz/$target" "${options[@]}" "${corpora[@]}" >"$target.log" 2>&1) &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
for target in "${targets[@]}"; do
    stats=$(grep -E '^#[0-9]+: ' "$build/logs/$target.log" | tail -1 || true)
    artifacts=$(find "$build/artifacts/$target" -type f | wc -l)
    echo "$target: ${stats:-no statistics (see $build/logs/$target.log)}"
    echo "  artifacts: $artifacts in $build/artifacts/$target"
    [ "$artifacts" -gt 0 ] && found=1
done
exit $found
