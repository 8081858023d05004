# What every toolchain file here shares, for the TRIPLET it sets: Windows as the target, the
# mingw-w64 binutils, the mingw-w64 tree as the only place to find libraries and headers, and
# the Wine loader of that architecture to run what is built (QX_WINE_LOADER; scripts/lib.sh's
# wine_loader names the same), started by wine-run.sh beside this file, as ./run starts it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_RC_COMPILER  ${TRIPLET}-windres)
set(CMAKE_DLLTOOL      ${TRIPLET}-dlltool)
set(CMAKE_OBJDUMP      ${TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${QX_WINE_LOADER})
