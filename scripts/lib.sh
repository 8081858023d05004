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
        # libFuzzer's runtime, where clang looks for it; the package of the default clang's.
        clang-rt) [ -f "$(clang -print-runtime-dir 2>/dev/null)/libclang_rt.fuzzer-x86_64.a" ] ||
                      missing+=(libclang-rt-dev) ;;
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

# Every Wine program ./run starts goes through cmake/wine-run.sh, as ctest's do: it keeps the
# address space Wine needs free (without it one 64-bit start in thousands dies at once) and
# Wine's errors visible. Backgrounded, "$WINE_RUN" LOADER ... keeps $! the program's own id.
WINE_RUN=$ROOT/cmake/wine-run.sh
wine_run() { "$WINE_RUN" "$(wine_loader "$1")" "${@:2}"; } # ARCH PROGRAM [ARGUMENT...]

wine_cmd() { wine_run x64 "$@"; }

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
# defines: PLUGIN_FOLDER, the folder's name; PLUGIN_NAME; PLUGIN_DLL (NAME.dll) and PLUGIN_RC (NAME.rc, the settings file's name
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
    PLUGIN_FOLDER=$folder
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

# The prefix ./run makes first (WINEPREFIX unless a command gives itself another); the lanes'
# and the demo's are copies of it.
MAIN_PREFIX=$ROOT/build/wineprefix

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

# The plug-ins' names (identity.h's PLUGIN_NAME of each folder in plugins/), one per line.
# Run in a subshell of its own, so that no plug-in's variables reach the caller.
plugin_names() {
    (
        local folder
        for folder in $(plugin_folders); do
            plugin_identity "$folder" >/dev/null && echo "$PLUGIN_NAME"
        done
    )
}

# Both architectures with GCC, each installed into dist/<arch>/ (the host beside every plug-in
# and its settings file; cmake/release.cmake), then every plug-in with clang too: the GCC trees'
# tests labelled "clang" run on the clang DLLs (build/<arch>-clang; nothing of it ships); then
# the native preset (build/native: the native tests and the fuzzers).
cmd_build() {
    need_packages clang clang-rt
    local arch plugins
    for arch in "${ARCHES[@]}"; do
        say "building $arch"
        build_tree "$arch" || return 1
        logged_step "installing $arch into dist/$arch" "$ROOT/build/install-$arch.log" \
            cmake --install "$ROOT/build/$arch" --component local --prefix "$ROOT/dist/$arch" ||
            return 1
    done
    plugins=($(plugin_names))
    for arch in "${ARCHES[@]}"; do
        say "building the $arch plug-ins with clang: ${plugins[*]}"
        build_tree "$arch-clang" "${plugins[@]}" qx_plugin_headers || return 1
    done
    say "building the native tests and fuzzers"
    build_tree native || return 1
}

# Runs "$@" with Wine's server and start-up services of the session's prefixes (WINEPREFIX, and
# the virtual desktop's: SESSION_DESKTOP, DESKTOP_PREFIX unless set, none when "no") kept up by
# a waiting process of this session in each (a keeper), started first with its output thrown
# away so that the services do not hold the output of a later program open. At the end the
# session ends only its keepers: the servers and services stop by themselves once no program
# uses them, so a session never stops another one's programs (a running demo, say). A prefix
# serves one display at a time: two sessions on two displays never share one.
wine_session() {
    need_prefix || return 1
    # An interrupted session ends its keepers too.
    trap stop_wine_keepers EXIT
    trap 'exit 130' INT TERM
    start_wine_keeper "$WINEPREFIX"
    local desktop=${SESSION_DESKTOP:-$DESKTOP_PREFIX}
    if [ "$desktop" != no ]; then
        need_prefix "$desktop" "$DESKTOP_SIZE" || return 1
        start_wine_keeper "$desktop"
    fi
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
    WINEPREFIX=$1 "$WINE_RUN" "$(wine_loader x64)" find.exe keeper <"$pipe" >/dev/null 2>&1 &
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

# Runs one of this script's functions in a wine session on an X display of its own. Xvfb
# picks a free display number itself (-displayfd), so that sessions started at the same
# moment (the screen lanes, other checkouts' runs) never take the same one.
in_xvfb() (
    number=$ROOT/build/xvfb-$BASHPID
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    server=$!
    # However the session ends, its display goes with it.
    trap 'kill "$server" 2>/dev/null; rm -f "$number"' EXIT
    trap 'exit 130' INT TERM
    display=""
    # Xvfb writes the number once it takes connections. The file may not be there yet either
    # (the redirection is Xvfb's own process's, which may not have run): that is no failure.
    for ((i = 0; i < 300; i++)); do
        display=$(cat "$number" 2>/dev/null) || display=""
        [ -n "$display" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$display" ]; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    DISPLAY=:$display QX_SESSION_PREFIX=$WINEPREFIX "$0" __session "$@"
)

# One architecture's tests but the screen tests, JOBS at once; with "native", the native ones
# first. Options for ctest (-R PATTERN) narrow the run to those tests.
run_ctest() { # ARCH JOBS [native] [CTEST-OPTION...]
    local arch=$1 jobs=$2 status=0
    shift 2
    if [ "${1:-}" = native ]; then
        shift
        say "testing natively"
        ctest --preset native -j "$jobs" || status=1
    fi
    say "testing $arch"
    ctest --preset "$arch" -j "$jobs" --timeout 300 -LE 'display|soak' "$@" || status=1
    return $status
}

# A step of the suite that is no ctest test, done: a line the summary counts, passed or failed
# as STATUS says; returns STATUS.
step_result() { # WHAT STATUS
    if [ "$2" -eq 0 ]; then echo "step passed: $1"; else echo "step failed: $1"; fi
    return "$2"
}
# A failure the summary counts, found after the fact (a lane or a part that ended early).
step_failed() { # WHAT
    echo "step failed: $1"
}

# A proof of the suite's that is built, then run: the author kit's (scripts/kit.sh) or the
# SDK's (scripts/sdk.sh). Its build counts as a step of its own.
run_proof() { # PREPARE RUN WHAT-IS-BUILT
    local status=0
    "$1" || status=$?
    step_result "$3" $status || return 1
    "$2" || return 1
}

# The suite but the screen tests, in parts that run at once, each with its output in
# LOGS/PART.log: each architecture's tests (the native ones with x86's), half the jobs each;
# unless ONLY (a ctest pattern) narrows the run to some tests, the kit's proof and the SDK's.
run_all_tests() { # LOGS [ONLY]
    local logs=$1 only=${2:-} jobs half status=0 part ended pids=() parts=()
    jobs=$(qx_jobs) || return 1
    half=$(((jobs + 1) / 2))
    if [ -n "$only" ]; then
        run_ctest x86 "$half" -R "$only" >"$logs/x86.log" 2>&1 &
        pids+=($!) parts+=(x86)
        run_ctest x64 "$half" -R "$only" >"$logs/x64.log" 2>&1 &
        pids+=($!) parts+=(x64)
    else
        run_ctest x86 "$half" native >"$logs/x86.log" 2>&1 &
        pids+=($!) parts+=(x86)
        run_ctest x64 "$half" >"$logs/x64.log" 2>&1 &
        pids+=($!) parts+=(x64)
        run_proof kit_prepare kit_conformance \
            "the author kit's build (./run new $KIT_PLUGIN, its builds, its zips)" >"$logs/kit.log" 2>&1 &
        pids+=($!) parts+=(kit)
        run_proof sdk_prepare sdk_conformance \
            "the SDK's build (unpacked, its example built, its import libraries)" >"$logs/sdk.log" 2>&1 &
        pids+=($!) parts+=(sdk)
    fi
    say "at once: ${parts[*]} (build/test-logs/PART.log)"
    # A part that ended with a failure that neither ctest nor a step of it reports is a
    # failure of its own.
    for part in "${!pids[@]}"; do
        ended=0
        wait "${pids[$part]}" || ended=$?
        if [ $ended -eq 0 ]; then
            say "${parts[$part]}: done"
        else
            say "${parts[$part]}: failed"
            status=1
            grep -q '^The following tests FAILED:\|^step failed: ' "$logs/${parts[$part]}.log" ||
                step_failed "${parts[$part]} ended with status $ended (build/test-logs/${parts[$part]}.log)" \
                    >>"$logs/${parts[$part]}.log"
        fi
    done
    return $status
}

# Tests that read the screen or inject input (label "display") run in lanes, each on a display
# and in a Wine prefix of its own, one test at a time in a lane: under Wine, other tests'
# windows coming and going upset real input. QX_SCREEN_LANES sets how many (4 unless set).
screen_lanes() {
    local lanes=${QX_SCREEN_LANES:-4}
    if ! [[ $lanes =~ ^[1-9][0-9]*$ ]]; then
        echo "QX_SCREEN_LANES must be a positive number, not \"$lanes\"" >&2
        return 1
    fi
    echo "$lanes"
}

lane_prefix() { echo "$ROOT/build/wineprefix-lane$1"; }
# Each lane shows the virtual desktop as every screen test has always had it under its windows;
# lane 0 the one the desktop tests change (they all run there), the others a copy of it.
lane_desktop_prefix() {
    if [ "$1" -eq 0 ]; then echo "$DESKTOP_PREFIX"; else echo "$DESKTOP_PREFIX-lane$1"; fi
}

# A prefix of its own for a lane or the demo, made from the main one (or FROM): the system
# DLLs, which nothing writes, as links to its; every other file (the registry, the users'
# folders) copied.
need_prefix_copy() { # PREFIX [FROM [DESKTOP_SIZE]]
    local prefix=$1 from=${2:-$MAIN_PREFIX} file
    [ -f "$prefix/.qx-ready" ] && return 0
    need_prefix "$from" ${3:+"$3"} || return 1
    say "preparing the Wine prefix in ${prefix#"$ROOT"/}"
    rm -rf "$prefix" "$prefix.part" || return 1
    cp -al "$from" "$prefix.part" || return 1
    while IFS= read -r -d '' file; do
        cp -p "$file" "$file.copy" && mv -f "$file.copy" "$file" || return 1
    done < <(find "$prefix.part" -type f ! -path '*/windows/system32/*' \
                 ! -path '*/windows/syswow64/*' -print0)
    mv -T "$prefix.part" "$prefix"
}

# The screen tests of both architectures (of those ONLY matches if given) dealt out to LANES
# lanes: one line "ARCH LANE NAME" each. The tests in the virtual desktop's prefix (label
# "desktop") all go to lane 0, since that prefix too serves one display; the others, of both
# architectures together, are dealt out longest first, each to the lane with the least time so
# far, by the times the lanes last measured (screen_costs; a second when there is none).
lane_deal() { # LANES [ONLY]
    local arch only=()
    [ -z "${2:-}" ] || only=(-R "$2")
    for arch in "${ARCHES[@]}"; do
        sed "s/^/cost $arch /" "$(screen_costs "$arch")" 2>/dev/null
        ctest --preset "$arch" -N -L desktop -LE soak "${only[@]}" |
            sed -n "s/^ *Test  *#[0-9]*: /desktop $arch /p"
        ctest --preset "$arch" -N -L display -LE 'desktop|soak' "${only[@]}" |
            sed -n "s/^ *Test  *#[0-9]*: /screen $arch /p"
    done | awk -v lanes="$1" '
        $1 == "cost" { cost[$2 " " $3] = $4 + 0; next }
        { n++; kind[n] = $1; test[n] = $2 " " $3; time[n] = (test[n] in cost) ? cost[test[n]] : 1 }
        END {
            for (i = 1; i <= n; i++) if (kind[i] == "desktop") { load[0] += time[i]; lane[i] = 0 }
            for (;;) { # the longest test not dealt yet goes to the least loaded lane
                best = 0
                for (i = 1; i <= n; i++)
                    if (kind[i] == "screen" && !(i in lane) && (!best || time[i] > time[best])) best = i
                if (!best) break
                least = 0
                for (l = 1; l < lanes; l++) if (load[l] < load[least]) least = l
                lane[best] = least; load[least] += time[best]
            }
            for (i = 1; i <= n; i++) { split(test[i], t, " "); print t[1], lane[i], t[2] }
        }'
}

# The seconds each screen test of ARCH took when last run, "NAME SECONDS" a line. The lanes keep
# them here, since ctest's own record of times (Testing/Temporary/CTestCostData.txt) is written
# whole at the end of each ctest run, and the other tests' run, which ends last, writes back
# the times it read at its start.
screen_costs() { echo "$ROOT/build/$1/screen-test-costs.txt"; }

# The times the lanes' logs in LOGS show, each the mean of the last one kept and this one.
screen_costs_update() { # LOGS
    local arch costs
    for arch in "${ARCHES[@]}"; do
        costs=$(screen_costs "$arch")
        [ -f "$costs" ] || : >"$costs"
        awk -v arch="$arch" -v costs="$costs" '
            FILENAME == costs { if (NF == 2) kept[$1] = $2; next }
            /^== testing (x86|x64) on the screen, lane [0-9]+$/ { mine = $3 == arch; next }
            mine && /Test +#[0-9]+: [^ ]+ .* [0-9.]+ sec$/ {
                n = split($0, f, " ")
                for (i = 1; i < n; i++) if (f[i] ~ /^#[0-9]+:$/) { seen[f[i + 1]] = f[n - 1]; break }
            }
            END {
                for (name in seen) {
                    mean = (name in kept) ? (kept[name] + seen[name]) / 2 : seen[name]
                    kept[name] = mean
                }
                for (name in kept) printf "%s %.2f\n", name, kept[name]
            }' "$costs" "$1"/lane*.log >"$costs.new" && mv -f "$costs.new" "$costs"
    done
}

# In a lane's session: its screen tests of both architectures, one at a time, as cmd_test has
# dealt them out (LOGS/laneN-ARCH.tests) before any lane started.
run_screen_lane() { # LANE LOGS
    local status=0 arch names
    for arch in "${ARCHES[@]}"; do
        names=$(cat "$2/lane$1-$arch.tests")
        [ -n "$names" ] || continue
        say "testing $arch on the screen, lane $1"
        ctest --preset "$arch" --timeout 300 -L display -LE soak -R "^($names)\$" || status=1
    done
    return $status
}

# One line for what passed and failed over the logs of the suite's parts: the totals, as
# "N passed, N failed" alone on a line, after the names of what failed. It counts ctest's
# tests (a failed one named with the architecture of its run, from the "== testing" line
# before it) and the steps that are none (step_result).
test_summary() { # LOG...
    awk '
        FNR == 1 { arch = "" }
        /^== testing / { arch = ""; if (match($0, /x86|x64/)) arch = substr($0, RSTART, RLENGTH) }
        /tests passed, [0-9]+ tests? failed out of [0-9]+/ {
            failed += $4; total += $NF
        }
        /^The following tests FAILED:/ { listing = 1; next }
        listing && /^[ \t]+[0-9]+ - / {
            sub(/^[ \t]+[0-9]+ - /, ""); names[n++] = $0 (arch != "" ? " on " arch : ""); next
        }
        { listing = 0 }
        /^step passed: / { total++ }
        /^step failed: / { sub(/^step failed: /, ""); names[n++] = $0; total++; failed++ }
        END {
            for (i = 0; i < n; i++) print "failed: " names[i]
            print (total - failed) " passed, " failed " failed"
        }' "$@"
}

# ./run test [PLUGIN]: everything, or only the tests of the plug-in in plugins/PLUGIN (its own
# and its conformance tests, on its GCC and clang DLLs, both architectures: every test named
# NAME.* or Clang.NAME.*), in the same sessions: the screen tests in their lanes beside the
# others, which run in parts at once (run_all_tests).
cmd_test() {
    [ $# -le 1 ] || { echo "usage: ./run test [PLUGIN]" >&2; return 2; }
    local only="" name arch
    if [ $# -eq 1 ]; then
        name=$(plugin_identity "$1" && echo "$PLUGIN_NAME") || return 2
        only="^(Clang\\.)?$name\\."
    fi
    cmd_build || return 1
    if [ -n "$only" ]; then
        for arch in "${ARCHES[@]}"; do
            if ! ctest --preset "$arch" -N -R "$only" | grep -q '^Total Tests: [1-9]'; then
                echo "test: no test of $name in build/$arch" >&2
                return 1
            fi
        done
    fi
    local lanes lane status=0 logs=$ROOT/build/test-logs pids=() log ended
    lanes=$(screen_lanes) || return 1
    need_prefix && need_prefix "$DESKTOP_PREFIX" "$DESKTOP_SIZE" || return 1
    for ((lane = 0; lane < lanes; lane++)); do
        need_prefix_copy "$(lane_prefix $lane)" || return 1
        need_prefix_copy "$(lane_desktop_prefix $lane)" "$DESKTOP_PREFIX" "$DESKTOP_SIZE" ||
            return 1
    done
    need_prefix_copy "$DESKTOP_PREFIX-main" "$DESKTOP_PREFIX" "$DESKTOP_SIZE" || return 1
    rm -rf "$logs"
    mkdir -p "$logs"
    local dealt
    dealt=$(lane_deal "$lanes" "$only") || return 1
    for arch in "${ARCHES[@]}"; do
        for ((lane = 0; lane < lanes; lane++)); do
            awk -v arch="$arch" -v lane="$lane" '$1 == arch && $2 == lane { printf "%s%s", (n++ ? "|" : ""), $3 }' \
                <<<"$dealt" >"$logs/lane$lane-$arch.tests"
        done
    done
    say "the screen tests in $lanes lanes beside the others (build/test-logs/lane*.log)"
    for ((lane = 0; lane < lanes; lane++)); do
        WINEPREFIX=$(lane_prefix $lane) SESSION_DESKTOP=$(lane_desktop_prefix $lane) \
            in_xvfb run_screen_lane "$lane" "$logs" >"$logs/lane$lane.log" 2>&1 &
        pids+=($!)
    done
    SESSION_DESKTOP=$DESKTOP_PREFIX-main in_xvfb run_all_tests "$logs" "$only" || status=1
    # A lane that ended with a failure no ctest run of it reports (its session did not start,
    # say) is a failure of its own, and so is one that did not run all its tests.
    for lane in "${!pids[@]}"; do
        log=$logs/lane$lane.log
        ended=0
        wait "${pids[$lane]}" || ended=$?
        if [ $ended -ne 0 ]; then
            status=1
            grep -q '^The following tests FAILED:' "$log" ||
                step_failed "lane $lane ended with status $ended (build/test-logs/lane$lane.log)" >>"$log"
        fi
        for arch in "${ARCHES[@]}"; do
            [ -s "$logs/lane$lane-$arch.tests" ] || continue
            grep -q "^== testing $arch on the screen, lane $lane\$" "$log" && continue
            status=1
            step_failed "lane $lane ran none of its $arch tests" >>"$log"
        done
    done
    screen_costs_update "$logs" || say "the lanes' times were not kept; the next run deals by older ones"
    local parts=()
    for log in x86 x64 kit sdk lane{0..99}; do
        [ -f "$logs/$log.log" ] && parts+=("$logs/$log.log")
    done
    for log in "${parts[@]}"; do
        printf '== %s\n' "${log#"$ROOT"/}"
        cat "$log"
    done
    test_summary "${parts[@]}"
    return $status
}
