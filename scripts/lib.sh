# Shared steps of ./run: installing what is missing, the Wine prefix, sessions, builds.
# Sourced by ./run; defines functions only.

say() { printf '== %s\n' "$*" >&2; }

# Debian packages, by the command or file that shows each is there.
need_packages() {
    local missing=()
    command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686-posix)
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
    command -v cmake >/dev/null || missing+=(cmake)
    command -v g++ >/dev/null || missing+=(g++)  # native tests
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
               ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a \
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
    local log=$ROOT/build/packages.log
    logged_step "apt-get update" "$log" $sudo apt-get update -qq || return 1
    logged_step "installing ${missing[*]}" "$log" $sudo env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

# The Wine loader that runs an architecture's programs; the toolchain files in cmake/ name
# the same loaders for ctest.
wine_loader() {
    case $1 in
    x86) echo /usr/lib/wine/wine ;;
    *)   echo /usr/lib/wine/wine64 ;;
    esac
}

wine_cmd() { "$(wine_loader x64)" "$@"; }

# Parallel jobs for builds and tests: QX_JOBS, else one per core.
qx_jobs() {
    local jobs=${QX_JOBS:-$(nproc)}
    if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
        echo "QX_JOBS must be a positive number, not \"$jobs\"" >&2
        return 1
    fi
    echo "$jobs"
}

# Runs a set-up step with its output kept in LOG; on failure says what failed and shows it.
logged_step() { # WHAT LOG COMMAND...
    local what=$1 log=$2
    shift 2
    mkdir -p "$(dirname "$log")"
    if ! "$@" </dev/null >"$log" 2>&1; then
        echo "$what failed; its output ($log):" >&2
        tail -n 40 "$log" >&2
        return 1
    fi
}

# One prefix in the build tree, made once; crashes exit at once instead of starting a debugger.
need_prefix() {
    [ -f "$WINEPREFIX/.qx-ready" ] && return 0
    say "preparing the Wine prefix in build/wineprefix"
    local log=$ROOT/build/wineprefix-setup.log
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    logged_step "creating the Wine prefix" "$log" wine_cmd wineboot -i || return 1
    for view in /reg:64 /reg:32; do
        logged_step "turning off the crash debugger ($view)" "$log.reg" wine_cmd reg add \
            'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
            /v Debugger /t REG_SZ /d false /f $view || return 1
    done
    logged_step "turning off the crash dialog" "$log.reg" wine_cmd reg add \
        'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || return 1
    /usr/lib/wine/wineserver -w
    rm -f "$log.reg"
    touch "$WINEPREFIX/.qx-ready"
}

cmd_build() {
    need_packages
    local jobs
    jobs=$(qx_jobs) || return 1
    for arch in "${ARCHES[@]}"; do
        say "building $arch"
        logged_step "configuring $arch" "$ROOT/build/configure-$arch.log" \
            cmake --preset "$arch" || return 1
        cmake --build --preset "$arch" -j "$jobs" || return 1
    done
}

# Runs "$@" with Wine's server and start-up services kept up by a waiting process of this
# session (the keeper), started first with its output thrown away so that the services do not
# hold the output of a later program open. At the end the session ends only its keeper: the
# server and services stop by themselves once no program uses them, so a session never stops
# another one's programs (a running demo, say).
wine_session() {
    need_prefix || return 1
    start_wine_keeper
    wine_cmd cmd /c exit </dev/null >/dev/null 2>&1 || true
    local status=0
    "$@" || status=$?
    stop_wine_keeper
    return $status
}

# The keeper reads a pipe whose only writer is a sleep of ours: ending the sleep ends it.
start_wine_keeper() {
    WINE_KEEPER_PIPE=$ROOT/build/wine-keeper-$$
    rm -f "$WINE_KEEPER_PIPE"
    mkfifo "$WINE_KEEPER_PIPE"
    "$(wine_loader x64)" find.exe keeper <"$WINE_KEEPER_PIPE" >/dev/null 2>&1 &
    WINE_KEEPER=$!
    sleep infinity >"$WINE_KEEPER_PIPE" &
    WINE_KEEPER_WRITER=$!
    # An interrupted session ends its keeper too.
    trap stop_wine_keeper EXIT
    trap 'exit 130' INT TERM
}

stop_wine_keeper() {
    [ -n "${WINE_KEEPER:-}" ] || return 0
    kill "$WINE_KEEPER_WRITER" 2>/dev/null || true
    wait "$WINE_KEEPER_WRITER" 2>/dev/null || true
    local i
    for ((i = 0; i < 100; i++)); do
        kill -0 "$WINE_KEEPER" 2>/dev/null || break
        sleep 0.1
    done
    kill "$WINE_KEEPER" 2>/dev/null || true
    wait "$WINE_KEEPER" 2>/dev/null || true
    rm -f "$WINE_KEEPER_PIPE"
    WINE_KEEPER=""
}

# Runs one of this script's functions in a wine session on a display of its own.
in_xvfb() {
    xvfb-run -a -s "-screen 0 1024x768x24" "$0" __session "$@"
}

# Tests that read the screen or inject input (label "display") run one at a time after the
# others: under Wine, load and other tests' windows coming and going upset real input.
run_ctest() {
    local status=0 jobs
    jobs=$(qx_jobs) || return 1
    for arch in "${ARCHES[@]}"; do
        say "testing $arch"
        ctest --preset "$arch" -j "$jobs" --timeout 300 -LE 'display|soak' || status=1
        say "testing $arch: the screen, one test at a time"
        ctest --preset "$arch" --timeout 300 -L display -LE soak || status=1
    done
    return $status
}


cmd_test() {
    cmd_build
    in_xvfb run_ctest
}
