#!/bin/sh
# Runs a Windows program under Wine as every test and every ./run command does: the toolchain
# files make it ctest's emulator, scripts/lib.sh's wine_run calls it.
#   usage: wine-run.sh LOADER PROGRAM [ARGUMENT...]   (LOADER: /usr/lib/wine/wine or wine64)
#
# Debian's Wine has no preloader, the part of Wine that takes the fixed addresses Windows expects
# before anything else is mapped. The kernel puts a 64-bit program's heap (its program break)
# anywhere in the GiB above the loader (0x7d000000), and in about one start of 8000 over the page
# of the shared user data (0x7ffe0000), which Wine then cannot map: the process exits at once with
# status 1, before the program runs. Without address randomisation (setarch -R; every process
# Wine starts from this one inherits it) the heap starts right after the loader, far below it.
#
# Wine's own errors stay visible whatever else WINEDEBUG turns off, so that a program that dies
# while Wine starts it says why (that failure prints only an "err:" line).
[ $# -ge 2 ] || { echo "usage: wine-run.sh LOADER PROGRAM [ARGUMENT...]" >&2; exit 2; }
loader=$1
shift
WINEDEBUG=${WINEDEBUG:+$WINEDEBUG,}err+all
export WINEDEBUG
exec setarch -R "$loader" "$@"
