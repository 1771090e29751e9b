#!/usr/bin/env bash
# Builds KARVO and runs every test. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
karvo_install_missing "${KARVO_PACKAGES[@]}"

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

# --- Python stage ---------------------------------------------------------
# The module's pytest suite, on the interpreter the module was built for,
# importing the package from the build tree. Any exit status but 0 (5: no
# test was collected) fails the whole run; -ra lists what did not pass
# above pytest's closing summary line.
if grep -q '^KARVO_PYTHON:BOOL=ON' build/CMakeCache.txt; then
    python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' build/CMakeCache.txt)
    status=0
    PYTHONPATH="$PWD/build/python" KARVO_BUILD_DIR="$PWD/build" \
        "$python" -m pytest -ra -p no:cacheprovider tests/python || status=$?
    if [ "$status" -ne 0 ]; then
        echo "pytest failed with exit status $status" >&2
        exit "$status"
    fi
fi

# --- Package stage --------------------------------------------------------
# The Debian package built as a user would build it, its contents, Depends
# and lintian checked, and its programs run from an extracted copy (the
# report equal to the one of the tree above).
scripts/check-deb.sh build/batch/karvo-batch

# --- Sanitizer stage ------------------------------------------------------
# The toolkit-free libraries, the batch tool and their tests once more under
# AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer, in a
# tree of their own (gcc leaves conversions of out-of-range reals to integers
# out of -fsanitize=undefined: they are asked for by name). Any report ends
# the test program with a failure.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKARVO_SANITIZE=ON -DKARVO_GUI=OFF -DKARVO_BENCH=OFF -DKARVO_PYTHON=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow"
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 900
