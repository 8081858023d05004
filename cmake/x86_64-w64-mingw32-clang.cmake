# Cross-compiles for Windows with Debian's clang and lld against the mingw-w64 headers and
# libraries (x86_64); tests run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TRIPLET x86_64-w64-mingw32)
set(QX_WINE_LOADER /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-clang.cmake)
