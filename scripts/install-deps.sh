#!/usr/bin/env bash
# Installs the Debian packages a command needs:
#   install-deps.sh run    building and running the program
#   install-deps.sh deb    that, and what building its Debian package adds
#   install-deps.sh test   all of that, and what the tests, benchmarks and fuzzers add (the default)
# Runs apt-get only when something is missing; as root directly, otherwise via sudo.
set -euo pipefail

set_name=${1:-test}

# The compiler and build tools, the libraries the program links (their -dev packages), the
# MP3 encoder the note clips are made with, and at run time Qt's X11 and Wayland platform
# plugins and the faces fonts-wine gives the forms' MS Sans Serif.
run_packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland libgl-dev libxcb1-dev
    libpulse-dev libsdl2-dev libmad0-dev libmp3lame-dev zlib1g-dev
    fonts-wine
)

# The tests' compilers and libraries, the private desktops, sound servers and accessibility
# bus they start, and the tools they check the program's output and the installation with;
# qt6ct's platform theme gives the contrast tests a dark and a high-contrast desktop palette;
# iproute2's ss shows the clients waiting at a hung sound server's socket.
# `make windows`, which installs this set, cross-compiles with MinGW and packs the Windows
# Installer packages with msitools' wixl.
# CPack reads each installed file's type with file(1) before dpkg-shlibdeps computes the
# package's dependencies.
package_packages=(
    file
)

test_packages=(
    clang libclang-rt-14-dev clang-format-16 weston
    libqt6test6 libpipewire-0.3-dev
    mpg123 ffmpeg sox libsox-fmt-pulse
    xvfb xauth openbox xdotool wmctrl x11-utils imagemagick qt6ct
    pulseaudio pulseaudio-utils
    pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
    libgtest-dev libgmock-dev libbenchmark-dev
    python3 python3-numpy python3-xlib
    at-spi2-core gir1.2-atspi-2.0 python3-gi
    stress-ng gdb iproute2
    desktop-file-utils appstream groff-base lintian librsvg2-bin
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    wine wine64 wine32:i386 python3-pefile locales msitools wixl
)

case "$set_name" in
    run) packages=("${run_packages[@]}") ;;
    deb) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [run|deb|test]" >&2; exit 2 ;;
esac

# The Windows group runs the program under Wine in a Russian locale (code page 1251); the
# resource tests look names up under Turkish case rules.
ensure_test_locales() {
    [ "$set_name" = test ] || return 0
    local wanted=() name
    for name in ru_RU tr_TR; do
        locale -a 2>/dev/null | grep -qx "$name.utf8" || wanted+=("$name")
    done
    [ "${#wanted[@]}" -gt 0 ] || return 0
    for name in "${wanted[@]}"; do
        echo "Generating the $name.UTF-8 locale"
        "${sudo[@]}" sed -i "s/^# *$name.UTF-8 UTF-8/$name.UTF-8 UTF-8/" /etc/locale.gen
    done
    "${sudo[@]}" locale-gen
}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# wine32 runs the 32-bit Windows program; its packages come from the i386 architecture.
if [ "$set_name" = test ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture"
    "${sudo[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
ensure_test_locales
