# Sourced by the scripts: installs the Debian packages that are missing, saying which.
# shellcheck shell=bash

# What building and running the quiz needs.
MELQUIZ_BUILD_PACKAGES=(cmake make g++ qt6-base-dev libxcb1-dev librsvg2-bin fonts-liberation)
# What the tests add: a virtual X screen, window managers and tools that act as a person would,
# a screen reader with the buses it talks over, and file systems served through FUSE (a FAT image,
# a mirror that refuses mode changes) with the ACL tools.
MELQUIZ_TEST_PACKAGES=(xvfb openbox xdotool wmctrl x11-utils valgrind
    desktop-file-utils appstream dpkg-dev strace
    xfwm4 metacity kwin-x11 kwin-style-breeze dbus-daemon dbus-bin
    x11-xserver-utils imagemagick lintian
    orca at-spi2-core python3-pyatspi dbus-x11
    fuse3 fusefat bindfs dosfstools acl)
# What the Windows build adds: the MinGW-w64 cross compiler, Wine with its fonts to run and test
# it, doctest for its tests, the locale sources for the code-page tests, the tools that make its
# icon, xmodmap, which gives the end-to-end tests' keyboard an é, and NSIS and zip for the
# installer and the portable zip.
MELQUIZ_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine doctest-dev locales
    librsvg2-bin icoutils x11-xserver-utils nsis zip unzip)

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

# Configures and builds the Windows tree DIR with MinGW-w64: build_melquiz_windows DIR [ARGS...].
build_melquiz_windows() {
    local dir=$1
    shift
    build_melquiz "$dir" -DCMAKE_TOOLCHAIN_FILE="$MELQUIZ_ROOT/cmake/mingw-w64.cmake" "$@"
}

# Prints the project's version, kept in one place: project(... VERSION X.Y.Z ...) in CMakeLists.txt.
melquiz_version() {
    local version
    version=$(sed -n 's/^project(Melquiz VERSION \([0-9]*\.[0-9]*\.[0-9]*\)[ )].*/\1/p' \
        "$MELQUIZ_ROOT/CMakeLists.txt")
    [[ -n $version ]] || { echo "no project(Melquiz VERSION X.Y.Z ...) in CMakeLists.txt" >&2; return 1; }
    echo "$version"
}

MELQUIZ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
