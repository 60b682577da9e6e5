# 32-bit Windows, with i686-w64-mingw32-g++ (Debian package g++-mingw-w64-i686).
set(TONELLA_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
