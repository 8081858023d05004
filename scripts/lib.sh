# Shared steps of ./run: installing what is missing, the Wine prefix, sessions, builds.
# Sourced by ./run; defines functions only.

say() { printf '== %s\n' "$*" >&2; }

# Debian packages, by the command or file that shows each is there.
need_packages() {
    local missing=()
    command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686-posix)
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
    command -v cmake >/dev/null || missing+=(cmake)
    [ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
    [ -x /usr/lib/wine/wine ] || missing+=(wine32:i386)
    command -v xvfb-run >/dev/null || missing+=(xvfb)
    command -v xauth >/dev/null || missing+=(xauth)
    command -v convert >/dev/null && convert -version 2>/dev/null | grep -q ImageMagick \
        || missing+=(imagemagick)
    [ -d /usr/src/googletest ] || missing+=(googletest)
    [ -d /usr/share/fonts/truetype/liberation ] || missing+=(fonts-liberation)
    [ -d /usr/share/wine/fonts ] || missing+=(fonts-wine)
    command -v xcompmgr >/dev/null || missing+=(xcompmgr)
    for extra in "$@"; do
        case $extra in
        clang) command -v clang >/dev/null || missing+=(clang)
               command -v ld.lld >/dev/null || missing+=(lld) ;;
        clang-rt) ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a \
                      >/dev/null 2>&1 || missing+=(libclang-rt-14-dev) ;;
        zip)   command -v zip >/dev/null || missing+=(zip)
               command -v unzip >/dev/null || missing+=(unzip) ;;
        xdotool) command -v xdotool >/dev/null || missing+=(xdotool)
                 command -v xprop >/dev/null || missing+=(x11-utils) ;;
        esac
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -q i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

wine_cmd() { /usr/lib/wine/wine64 "$@"; }

# One prefix in the build tree, made once; crashes exit at once instead of starting a debugger.
need_prefix() {
    [ -f "$WINEPREFIX/.qx-ready" ] && return 0
    say "preparing the Wine prefix in build/wineprefix"
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wine_cmd wineboot -i >/dev/null 2>&1 </dev/null
    for view in /reg:64 /reg:32; do
        wine_cmd reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
            /v Debugger /t REG_SZ /d false /f $view >/dev/null 2>&1 </dev/null
    done
    wine_cmd reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1 </dev/null
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.qx-ready"
}

# Configures and builds one preset's tree: the targets named, or everything.
build_tree() {
    local preset=$1
    shift
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" ${1:+--target "$@"}
}

# What ships is gathered in build/<arch>/dist/ and copied to dist/<arch>/: the programs when
# they differ; the settings file only when the sample is newer, so that one a host has
# rewritten there is kept until the sample itself changes.
ship() {
    local from=$ROOT/build/$1/dist to=$ROOT/dist/$1 file
    mkdir -p "$to"
    for file in "$from"/*; do
        case $file in
        *.rc) cp -u "$file" "$to/" ;;
        *)    cmp -s "$file" "$to/${file##*/}" || cp "$file" "$to/" ;;
        esac
    done
}

# Both architectures with GCC, then the plug-in with clang too: the GCC trees' tests labelled
# "clang" run on the clang DLLs (build/<arch>-clang; nothing of it ships).
cmd_build() {
    need_packages clang
    for arch in "${ARCHES[@]}"; do
        say "building $arch"
        build_tree "$arch"
        ship "$arch"
    done
    for arch in "${ARCHES[@]}"; do
        say "building the $arch plug-in with clang"
        build_tree "$arch-clang" qxSDK qx_plugin_headers
    done
}

# Runs "$@" with a persistent wineserver and Wine's start-up services already up, so that
# they do not hold the output of the first program open.
wine_session() {
    need_prefix
    /usr/lib/wine/wineserver -p
    wine_cmd cmd /c exit </dev/null >/dev/null 2>&1 || true
    local status=0
    "$@" || status=$?
    /usr/lib/wine/wineserver -k || true
    return $status
}

# Runs one of this script's functions in a wine session on a display of its own.
in_xvfb() {
    xvfb-run -a -s "-screen 0 1024x768x24" "$0" __session "$@"
}

# Tests that read the screen or inject input (label "display") run one at a time after the
# others: under Wine, load and other tests' windows coming and going upset real input.
run_ctest() {
    local status=0
    for arch in "${ARCHES[@]}"; do
        say "testing $arch"
        ctest --preset "$arch" -j "$(nproc)" --timeout 300 -LE display || status=1
        say "testing $arch: the screen, one test at a time"
        ctest --preset "$arch" --timeout 300 -L display || status=1
    done
    return $status
}


cmd_test() {
    cmd_build
    in_xvfb run_ctest
}
