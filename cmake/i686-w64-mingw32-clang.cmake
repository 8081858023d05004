# Cross-compiles for Windows with Debian's clang and lld against the mingw-w64 headers and
# libraries (i686); tests run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TRIPLET i686-w64-mingw32)
set(QX_WINE_LOADER /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-clang.cmake)
