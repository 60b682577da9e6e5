# 64-bit Windows, with x86_64-w64-mingw32-g++ (Debian package g++-mingw-w64-x86-64).
set(TONELLA_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
