#!/usr/bin/env bash
# Builds KARVO and starts it. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
karvo_install_missing "${KARVO_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target karvo-batch $( [ -f app/main.cpp ] && echo karvo )

if [ -x build/app/karvo ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/app/karvo "$@"
fi
if [ -x build/app/karvo ]; then
    echo "No display found (DISPLAY is not set): showing the batch tool on the example series instead."
fi
exec build/batch/karvo-batch --set method_specification.optim_alpha=1 data/sensor_irregular.txt
