# Cross-compiles for Windows with Debian's clang and lld against the mingw-w64 headers and
# libraries (i686); tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TRIPLET i686-w64-mingw32)

set(CMAKE_C_COMPILER   clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET   ${TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${TRIPLET})
set(CMAKE_RC_COMPILER  ${TRIPLET}-windres)
set(CMAKE_DLLTOOL      ${TRIPLET}-dlltool)
set(CMAKE_OBJDUMP      ${TRIPLET}-objdump)

# GCC's C++ headers and libgcc are in a folder clang does not look in by itself (its name,
# 12-posix, is no version clang can read); lld links.
set(QX_GCC_DIR /usr/lib/gcc/${TRIPLET}/12-posix)
set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${QX_GCC_DIR}/include/c++ -isystem ${QX_GCC_DIR}/include/c++/${TRIPLET}")
set(QX_CLANG_LINK "-fuse-ld=lld -L${QX_GCC_DIR}")
# GCC's C++ library of the posix thread model needs winpthread, which clang does not add.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${QX_CLANG_LINK} -lwinpthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${QX_CLANG_LINK})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${QX_CLANG_LINK})
# CMake asks binutils' ld, not lld, whether --push-state works; lld for Windows has no such
# option, so whole archives are linked with --whole-archive ... --no-whole-archive.
set(_CMAKE_LINKER_PUSHPOP_STATE_SUPPORTED FALSE)

set(CMAKE_FIND_ROOT_PATH /usr/${TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
