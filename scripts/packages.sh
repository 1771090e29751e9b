# Debian packages KARVO needs to build, test and run; sourced by run.sh and test.sh.
KARVO_PACKAGES=(cmake make g++ pkg-config qt6-base-dev libjpeg-dev libgtest-dev libgmock-dev
                libbenchmark-dev fonts-liberation libcli11-dev libhowardhinnant-date-dev
                nlohmann-json3-dev)
# The Python module, its tests (Dask's LocalCluster) and its benchmark (statsmodels).
KARVO_PACKAGES+=(pybind11-dev python3-dev python3-pytest python3-numpy python3-pandas
                 python3-dask python3-distributed python3-statsmodels)
# The Debian package and its check: dpkg-shlibdeps and dpkg-buildflags,
# lintian, appstreamcli for the metainfo file, man for the man pages.
KARVO_PACKAGES+=(dpkg-dev lintian appstream man-db)

# Installs whatever of the given packages is missing (apt-get, as root).
karvo_install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
