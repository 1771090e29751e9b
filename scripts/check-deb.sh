#!/usr/bin/env bash
# Builds the Debian package (scripts/deb.sh) and checks it: its contents, that
# Depends names the package of every library the programs link, lintian (an
# error fails; warnings are listed), the AppStream file and the man pages,
# and the programs extracted with dpkg-deb -x: --version and one computation,
# whose report must equal the one REFERENCE_BATCH (a karvo-batch of a build
# tree, optional) writes for the same series.
#
#   scripts/check-deb.sh [REFERENCE_BATCH]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
karvo_install_missing dpkg-dev lintian appstream man-db binutils
reference=${1:-}

deb=$(scripts/deb.sh)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }
version=$(sed -n 's/^project(karvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"

# --- Contents -------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' > "$work/contents"
required=(/usr/bin/karvo /usr/bin/karvo-batch /usr/share/karvo/manual.pdf
          /usr/share/man/man1/karvo.1.gz /usr/share/man/man1/karvo-batch.1.gz
          /usr/share/applications/karvo.desktop /usr/share/icons/hicolor/scalable/apps/karvo.svg
          /usr/share/icons/hicolor/64x64/apps/karvo.png /usr/share/metainfo/org.example.karvo.metainfo.xml
          /usr/share/doc/karvo/copyright /usr/share/doc/karvo/changelog.gz)
for file in data/*; do required+=("/usr/share/karvo/data/$(basename "$file")"); done
for file in "${required[@]}"; do
    grep -qxF "$file" "$work/contents" || fail "$file is not in the package"
done
unexpected=$(grep -vE '^/usr/(bin/karvo(-batch)?$|share/(karvo|man/man1|applications|icons/hicolor|metainfo|doc/karvo)/)' \
             "$work/contents" || true)
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"

# --- Depends --------------------------------------------------------------
dpkg-deb -x "$deb" "$work/root"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# One package name a line (alternatives "a | b" give both).
tr ',|' '\n\n' <<<"$depends" | awk '{print $1}' > "$work/depends"
for program in "$work"/root/usr/bin/*; do
    for library in $(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}'); do
        # The file the loader picks; dpkg may know it under /usr (merged /usr).
        path=$(ldd "$program" | awk -v name="$library" '$1 == name {print $3}')
        owners=$({ dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || true; } |
                 sed 's/: .*//' | tr -d ' ' | tr ',' '\n' | cut -d: -f1 | sort -u)
        [ -n "$owners" ] || fail "no installed package holds $library, which $(basename "$program") needs"
        found=
        for owner in $owners; do
            if grep -qxF "$owner" "$work/depends"; then found=1; fi
        done
        [ -n "$found" ] || fail "Depends lacks $owners (for $library of $(basename "$program"))"
    done
done

# --- lintian, AppStream, man pages -----------------------------------------
status=0
lintian --fail-on error --display-info "$deb" > "$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors (or failed: status $status)"
echo "lintian: $(grep -c '^W: ' "$work/lintian" || true) warnings, $(grep -c '^I: ' "$work/lintian" || true) notes"
appstreamcli validate --no-net --pedantic "$work"/root/usr/share/metainfo/*.metainfo.xml
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $(basename "$page"): $warnings"
done

# --- The extracted programs -----------------------------------------------
# No display, and a configuration folder of their own (the user's settings
# would change the report).
export XDG_CONFIG_HOME="$work/config"
bin="$work/root/usr/bin"
[ "$("$bin/karvo-batch" --version)" = "karvo-batch $version" ] || fail "karvo-batch --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/karvo" --version)" = "karvo $version" ] ||
    fail "karvo --version"
series="$work/root/usr/share/karvo/data/sensor_irregular.txt"
"$bin/karvo-batch" --method ses --optimise alpha "$series" > "$work/report.txt" ||
    fail "karvo-batch could not compute"
grep -q "Simple exponential smoothing" "$work/report.txt" || fail "the report names no method"
if [ -n "$reference" ]; then
    "$reference" --method ses --optimise alpha "$series" > "$work/reference.txt"
    cmp -s "$work/report.txt" "$work/reference.txt" ||
        fail "the packaged karvo-batch's report differs from $reference's"
fi
echo "package check passed: $deb"
