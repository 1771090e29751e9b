#!/usr/bin/env bash
# Builds the Debian package with CPack and prints its path:
# build-deb/karvo_<version>_<arch>.deb (KARVO_DEB_BUILD names another folder).
# A user's build (no tests, benchmarks or Python module) with the hardening
# flags Debian's own packages get from dpkg-buildflags.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
karvo_install_missing cmake make g++ qt6-base-dev libjpeg-dev libcli11-dev libhowardhinnant-date-dev \
                      nlohmann-json3-dev fonts-liberation dpkg-dev

build=${KARVO_DEB_BUILD:-build-deb}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKARVO_TEST=OFF -DKARVO_BENCH=OFF -DKARVO_PYTHON=OFF \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$build" -j"${KARVO_JOBS:-$(nproc)}" >&2
deb=$(cd "$build" && cpack -G DEB | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p')
[ -f "$deb" ] || { echo "cpack made no package" >&2; exit 1; }
echo "$deb"
