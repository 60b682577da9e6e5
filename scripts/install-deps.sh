#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests use.
# Runs apt-get only when something is missing; as root directly, otherwise via sudo.
set -euo pipefail

packages=(
    build-essential cmake pkg-config clang libclang-rt-14-dev clang-format
    qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-qpa-plugins libgl-dev libxcb1-dev
    fonts-wine
    libpulse-dev libsdl2-dev libmpg123-dev libmp3lame-dev libpipewire-0.3-dev
    mpg123 ffmpeg sox libsox-fmt-pulse
    xvfb xauth openbox xdotool wmctrl x11-utils imagemagick
    pulseaudio pulseaudio-utils
    pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
    libgtest-dev libgmock-dev libbenchmark-dev
    python3 python3-numpy python3-xlib
    stress-ng gdb
    desktop-file-utils appstream groff-base zlib1g-dev
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
