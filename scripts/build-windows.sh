#!/bin/sh
# Cross-compiles the program for Windows with mingw-w64 into BUILD_DIR: win32 gives the 32-bit
# executable, win64 the 64-bit one, each with its MSI and zip. The tools that make the note
# clips and the icon run on this machine, so they come ready-built from HOST_TOOLS_DIR (the
# Linux build folder, with the targets make_clips and make_icon built).
# usage: build-windows.sh win32|win64 BUILD_DIR HOST_TOOLS_DIR [JOBS]
set -eu
arch=$1 build=$2 host_tools=$3 jobs=${4:-$(nproc)}
case $arch in
    win32) toolchain=mingw-w64-i686 ;;
    win64) toolchain=mingw-w64-x86_64 ;;
    *) echo "build-windows.sh: no Windows architecture '$arch' (win32 or win64)" >&2; exit 2 ;;
esac
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchains/$toolchain.cmake" \
    -DTONELLA_HOST_TOOLS_DIR="$(cd "$host_tools" && pwd)" >/dev/null
cmake --build "$build" -j "$jobs"
