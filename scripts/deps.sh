# Sourced by the scripts: installs the Debian packages that are missing, saying which.
# shellcheck shell=bash

# What building and running the quiz needs (scripts/run): no test is configured with these.
MELQUIZ_BUILD_PACKAGES=(cmake make g++ qt6-base-dev libxcb1-dev librsvg2-bin fonts-liberation)
# What the tests add: doctest, a virtual X screen, window managers (stacking, tiling and none of
# EWMH) and tools that act as a person would, a screen reader with the buses it talks over,
# Wayland compositors (weston, sway, mutter) with Qt's Wayland platform, xauth for an X server
# that lets in only its cookie's holders, file systems served through FUSE (a FAT image, a mirror
# that refuses mode changes) with the ACL tools, the tools that make ext4, xfs and btrfs images
# for the power-cut test, git, which the packages' time stamps come from, and two launchers of
# menu entries (GLib's gio, dex).
MELQUIZ_TEST_PACKAGES=(doctest-dev xvfb openbox xdotool wmctrl x11-utils x11-xserver-utils valgrind
    desktop-file-utils appstream dpkg-dev strace
    xfwm4 metacity kwin-x11 kwin-style-breeze dbus-daemon dbus-bin
    imagemagick lintian
    orca at-spi2-core python3-pyatspi dbus-x11 procps
    i3-wm dwm awesome matchbox-window-manager twm weston sway mutter qt6-wayland xauth
    fuse3 fusefat bindfs dosfstools acl e2fsprogs xfsprogs btrfs-progs git libglib2.0-bin dex)
# What the Windows build adds: the MinGW-w64 cross compiler, Wine with its fonts to run and test
# it, the locale sources for the code-page tests, the tools that make its icon, NSIS and zip for
# the installer and the portable zip, and MinGW's binutils, which strip the exe they ship.
MELQUIZ_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine locales
    librsvg2-bin icoutils nsis zip unzip binutils-mingw-w64-x86-64)
# What the browser build adds: Emscripten with the acorn its optimiser needs, and for its tests
# Chromium driven over the DevTools protocol from Python (python3-websocket).
MELQUIZ_WEB_PACKAGES=(emscripten node-acorn chromium python3-websocket)

# Installs the packages named that are missing, each once: as root directly, as a user through
# sudo, and otherwise stops, saying what to install and how.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        [[ " ${missing[*]} " == *" $package "* ]] && continue
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    local as_root=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null; then
            {
                echo "These Debian packages are needed and not installed, and there is no sudo here:"
                echo "    ${missing[*]}"
                echo "Install them as root, then run this command again:"
                echo "    apt-get install --no-install-recommends ${missing[*]}"
            } >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing Debian packages: ${missing[*]}"
    # env, not a variable before sudo: sudo would drop it, and debconf would then ask.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds DIR (Release unless told otherwise): build_melquiz DIR [CMAKE-ARGS...].
# A new tree is configured without its tests, which scripts/test turns on; a tree configured
# before keeps its choice. MELQUIZ_TARGET, when set, builds only that target.
build_melquiz() {
    local dir=$1 new_tree=()
    shift
    [[ -f $MELQUIZ_ROOT/$dir/CMakeCache.txt ]] || new_tree=(-DBUILD_TESTING=OFF)
    cmake -S "$MELQUIZ_ROOT" -B "$MELQUIZ_ROOT/$dir" -DCMAKE_BUILD_TYPE=Release "${new_tree[@]}" "$@" \
        >/dev/null
    cmake --build "$MELQUIZ_ROOT/$dir" --parallel "$(nproc)" ${MELQUIZ_TARGET:+--target "$MELQUIZ_TARGET"}
}

# Configures and builds the Windows tree DIR with MinGW-w64: build_melquiz_windows DIR [ARGS...].
build_melquiz_windows() {
    local dir=$1
    shift
    build_melquiz "$dir" -DCMAKE_TOOLCHAIN_FILE="$MELQUIZ_ROOT/cmake/mingw-w64.cmake" "$@"
}

# Configures and builds the browser tree DIR with Emscripten: build_melquiz_web DIR [ARGS...].
build_melquiz_web() {
    local dir=$1
    shift
    build_melquiz "$dir" -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake "$@"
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
