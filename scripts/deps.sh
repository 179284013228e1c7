# Sourced by the scripts: installs the Debian packages that are missing, saying which.
# shellcheck shell=bash

# What building and running the quiz needs.
MELQUIZ_BUILD_PACKAGES=(cmake make g++ qt6-base-dev libxcb1-dev librsvg2-bin fonts-liberation)
# What the tests add: a virtual X screen, window managers and tools that act as a person would.
MELQUIZ_TEST_PACKAGES=(xvfb openbox xdotool wmctrl x11-utils valgrind
    desktop-file-utils appstream dpkg-dev
    xfwm4 metacity kwin-x11 kwin-style-breeze dbus-daemon dbus-bin
    x11-xserver-utils imagemagick lintian)

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# Configures and builds DIR (Release unless told otherwise): build_melquiz DIR [CMAKE-ARGS...].
# MELQUIZ_TARGET, when set, builds only that target.
build_melquiz() {
    local dir=$1
    shift
    cmake -S "$MELQUIZ_ROOT" -B "$MELQUIZ_ROOT/$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$MELQUIZ_ROOT/$dir" --parallel "$(nproc)" ${MELQUIZ_TARGET:+--target "$MELQUIZ_TARGET"}
}

MELQUIZ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
