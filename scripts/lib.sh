# Shared steps of ./run: installing what is missing, the Wine prefix, sessions, builds.
# Sourced by ./run; defines functions only.

say() { printf '== %s\n' "$*" >&2; }

# Debian packages, by the command or file that shows each is there.
need_packages() {
    local missing=()
    command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686-posix)
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
    command -v cmake >/dev/null || missing+=(cmake)
    command -v llvm-dlltool >/dev/null || missing+=(llvm)  # the SDK's MSVC-style import library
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

# The plug-in ./run dist, bench and demo work on when none is named.
DEFAULT_PLUGIN=qxSDK

# The plug-in folders under plugins/, each with its identity.h.
plugin_folders() {
    local identity names=()
    for identity in "$ROOT"/plugins/*/identity.h; do
        [ -f "$identity" ] && names+=("$(basename "$(dirname "$identity")")")
    done
    echo "${names[*]:-none}"
}

# The plug-in in plugins/FOLDER (the default when none is named), by what its identity.h
# defines: PLUGIN_NAME; PLUGIN_DLL (NAME.dll) and PLUGIN_RC (NAME.rc, the settings file's name
# beside it and in a settings folder); PLUGIN_SAMPLE, its sample settings file in the source
# tree; PLUGIN_KEYS, the settings keys' prefix (PLUGIN_KEY_PREFIX); PLUGIN_COMMANDS, the
# command texts' prefix (@NAME.). Anything but a plug-in folder is refused, naming the ones
# there are: status 2.
plugin_identity() { # [FOLDER]
    local folder=${1:-$DEFAULT_PLUGIN} identity samples
    identity=$ROOT/plugins/$folder/identity.h
    if ! [[ $folder =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || [ ! -f "$identity" ]; then
        echo "\"$folder\" is no plug-in: the plug-ins in plugins/ are $(plugin_folders)" >&2
        return 2
    fi
    PLUGIN_NAME=$(sed -n 's/^#define  *PLUGIN_NAME  *"\([A-Za-z0-9_]*\)".*/\1/p' "$identity")
    PLUGIN_KEYS=$(sed -n 's/^#define  *PLUGIN_KEY_PREFIX  *"\([^"]*\)".*/\1/p' "$identity")
    if [ -z "$PLUGIN_NAME" ] || [ -z "$PLUGIN_KEYS" ]; then
        echo "plugins/$folder/identity.h defines no PLUGIN_NAME or no PLUGIN_KEY_PREFIX" >&2
        return 2
    fi
    # The build ships the one settings/*.rc, whatever its name, as NAME.rc.
    samples=("$ROOT/plugins/$folder"/settings/*.rc)
    if [ ${#samples[@]} -ne 1 ] || [ ! -f "${samples[0]}" ]; then
        echo "plugins/$folder/settings/ holds no one sample settings file (*.rc)" >&2
        return 2
    fi
    PLUGIN_SAMPLE=${samples[0]}
    PLUGIN_DLL=$PLUGIN_NAME.dll
    PLUGIN_RC=$PLUGIN_NAME.rc
    PLUGIN_COMMANDS=@$PLUGIN_NAME.
}

# A Unix path as Wine sees it: drive Z: is the file system's root.
wine_path() {
    local path=$1
    printf 'Z:%s' "${path//\//\\}"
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

# A second prefix that shows Wine's virtual desktop at this size: tests that change the
# screen's mode run in it (ctest gives them its WINEPREFIX), since Xvfb cannot change its own.
DESKTOP_PREFIX="$ROOT/build/wineprefix-desktop"
DESKTOP_SIZE=1600x1200

# One prefix in the build tree (WINEPREFIX, or the one named), made once; crashes exit at once
# instead of starting a debugger. A size as second argument gives it the virtual desktop.
need_prefix() {
    local prefix=${1:-$WINEPREFIX} desktop=${2:-}
    [ -f "$prefix/.qx-ready" ] && return 0
    say "preparing the Wine prefix in ${prefix#"$ROOT"/}"
    local log=$prefix-setup.log
    rm -rf "$prefix"
    mkdir -p "$prefix"
    (
        export WINEPREFIX=$prefix
        logged_step "creating the Wine prefix" "$log" wine_cmd wineboot -i || exit 1
        for view in /reg:64 /reg:32; do
            logged_step "turning off the crash debugger ($view)" "$log.reg" wine_cmd reg add \
                'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
                /v Debugger /t REG_SZ /d false /f $view || exit 1
        done
        logged_step "turning off the crash dialog" "$log.reg" wine_cmd reg add \
            'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || exit 1
        if [ -n "$desktop" ]; then
            logged_step "turning on the virtual desktop" "$log.reg" wine_cmd reg add \
                'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f || exit 1
            logged_step "sizing the virtual desktop" "$log.reg" wine_cmd reg add \
                'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$desktop" /f \
                || exit 1
        fi
        /usr/lib/wine/wineserver -w
    ) || return 1
    rm -f "$log.reg"
    touch "$prefix/.qx-ready"
}

# Configures and builds one preset's tree of the source tree in the current folder (./run's
# own, or a copy of it): the targets named, or everything.
build_tree() {
    local preset=$1 jobs
    shift
    jobs=$(qx_jobs) || return 1
    logged_step "configuring $preset" "$PWD/build/configure-$preset.log" \
        cmake --preset "$preset" || return 1
    cmake --build --preset "$preset" -j "$jobs" ${1:+--target "$@"}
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

# Both architectures with GCC, then every plug-in with clang too: the GCC trees' tests labelled
# "clang" run on the clang DLLs (build/<arch>-clang; nothing of it ships).
cmd_build() {
    need_packages clang
    for arch in "${ARCHES[@]}"; do
        say "building $arch"
        build_tree "$arch" || return 1
        ship "$arch"
    done
    local plugins=() folder
    for folder in $(plugin_folders); do
        plugin_identity "$folder" && plugins+=("$PLUGIN_NAME")
    done
    for arch in "${ARCHES[@]}"; do
        say "building the $arch plug-ins with clang: ${plugins[*]}"
        build_tree "$arch-clang" "${plugins[@]}" qx_plugin_headers || return 1
    done
}

# Runs "$@" with Wine's server and start-up services of both prefixes kept up by a waiting
# process of this session in each (a keeper), started first with its output thrown away so
# that the services do not hold the output of a later program open. At the end the session
# ends only its keepers: the servers and services stop by themselves once no program uses them,
# so a session never stops another one's programs (a running demo, say).
wine_session() {
    need_prefix || return 1
    need_prefix "$DESKTOP_PREFIX" "$DESKTOP_SIZE" || return 1
    # An interrupted session ends its keepers too.
    trap stop_wine_keepers EXIT
    trap 'exit 130' INT TERM
    start_wine_keeper "$WINEPREFIX"
    start_wine_keeper "$DESKTOP_PREFIX"
    local status=0
    "$@" || status=$?
    stop_wine_keepers
    return $status
}

# A keeper reads a pipe whose only writer is a sleep of ours: ending the sleep ends it.
WINE_KEEPERS=()        # the keepers' process ids
WINE_KEEPER_WRITERS=() # the sleeps that hold their pipes open
start_wine_keeper() { # PREFIX
    local pipe=$ROOT/build/wine-keeper-$$-${#WINE_KEEPERS[@]}
    rm -f "$pipe"
    mkfifo "$pipe"
    WINEPREFIX=$1 "$(wine_loader x64)" find.exe keeper <"$pipe" >/dev/null 2>&1 &
    WINE_KEEPERS+=($!)
    sleep infinity >"$pipe" &
    WINE_KEEPER_WRITERS+=($!)
    WINEPREFIX=$1 wine_cmd cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wine_keepers() {
    local pid i
    for pid in "${WINE_KEEPER_WRITERS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    for pid in "${WINE_KEEPERS[@]}"; do
        for ((i = 0; i < 100; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    WINE_KEEPERS=()
    WINE_KEEPER_WRITERS=()
    rm -f "$ROOT"/build/wine-keeper-$$-*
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

# The suite, then the author kit's proof (scripts/kit.sh) and the SDK's (scripts/sdk.sh).
run_all_tests() {
    local status=0
    run_ctest || status=1
    kit_conformance || status=1
    sdk_conformance || status=1
    return $status
}

cmd_test() {
    cmd_build
    kit_prepare
    sdk_prepare
    in_xvfb run_all_tests
}
