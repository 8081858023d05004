# Debian's clang and lld against the mingw-w64 headers and GCC's C++ library, for the TRIPLET
# the including toolchain file sets.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

set(CMAKE_C_COMPILER   clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET   ${TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${TRIPLET})

# GCC's C++ headers and libgcc are in a folder clang does not look in by itself (its name,
# "<version>-posix", is no version clang can read): the GCC cross compiler says where it is.
# lld links.
execute_process(COMMAND ${TRIPLET}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE QX_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE QX_LIBGCC_FOUND)
if(NOT QX_LIBGCC_FOUND EQUAL 0 OR NOT EXISTS "${QX_LIBGCC}")
  message(FATAL_ERROR "${TRIPLET}-g++-posix does not say where its libgcc is")
endif()
get_filename_component(QX_GCC_DIR ${QX_LIBGCC} DIRECTORY)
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
