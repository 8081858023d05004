# ./run fuzz [COUNT]: the two text parsers natively under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, FUZZ_SECONDS each (60 unless set), then the plug-in itself under
# Wine, COUNT command texts per architecture (200000 unless given). FUZZ_SEED (1 unless set)
# seeds both. The long runs of ./run soak close it. Exits non-zero when any target finds a
# fault or any run counts a crash or a violation.

FUZZ_NATIVE_DIR=build/fuzz-native
# The native preset builds the targets (tests/fuzz/native/CMakeLists.txt).
FUZZ_NATIVE_BUILD=build/native/tests/fuzz/native

# The seed corpus and dictionary each native target starts from.
fuzz_native_corpus() {
    case $1 in
    command_parse) echo command ;;
    settings_text) echo settings ;;
    esac
}

# One target for the given seconds. New inputs go to a corpus kept in the build tree; the
# committed seeds are only read.
run_native_fuzzer() {
    local name=$1 seconds=$2 seed=$3
    local corpus
    corpus=$(fuzz_native_corpus "$name")
    local work="$FUZZ_NATIVE_DIR/corpus-$corpus" log="$FUZZ_NATIVE_DIR/$name.log"
    mkdir -p "$work"
    local status=0
    UBSAN_OPTIONS=print_stacktrace=1 "$FUZZ_NATIVE_BUILD/${name}_fuzz" \
        -max_total_time="$seconds" -seed="$seed" -print_final_stats=1 \
        -dict="tests/fuzz/$corpus.dict" -artifact_prefix="$FUZZ_NATIVE_DIR/$name-" \
        "$work" "tests/fuzz/corpus/$corpus" >"$log" 2>&1 || status=$?
    local done
    done=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n 1 | tr -dc '0-9 ' |
           awk '{ print $1 " runs in " $2 " s" }')
    if [ $status -eq 0 ] && [ -n "$done" ]; then
        echo "fuzz: native $name: $done, clean"
    else
        echo "fuzz: native $name: FAULT (status $status), see $log:"
        grep -E 'ERROR|_fuzz: |SUMMARY|artifact' "$log" | head -n 8
        return 1
    fi
}

fuzz_native() {
    local seconds=$1 seed=$2 status=0 name
    mkdir -p "$FUZZ_NATIVE_DIR"
    build_tree native command_parse_fuzz settings_text_fuzz || return 1
    say "fuzzing the native parsers, $seconds s each"
    # Both at once: they share nothing.
    local pids=()
    for name in command_parse settings_text; do
        run_native_fuzzer "$name" "$seconds" "$seed" >"$FUZZ_NATIVE_DIR/$name.result" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    cat "$FUZZ_NATIVE_DIR/command_parse.result" "$FUZZ_NATIVE_DIR/settings_text.result"
    return $status
}

# In the Wine session: the fuzz host of each architecture, both at once (each has its own
# folder and settings file), their reports printed in order when both are done.
fuzz_wine() {
    local count=$1 seed=$2 status=0 arch
    say "fuzzing the plug-in, $count texts per architecture"
    local pids=()
    for arch in "${ARCHES[@]}"; do
        (cd "$ROOT/build/$arch/tests/fuzz" &&
         wine_run "$arch" host/quenmoor.exe "$count" --seed "$seed") >"$ROOT/build/fuzz-$arch.log" 2>&1 &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    for arch in "${ARCHES[@]}"; do
        cat "$ROOT/build/fuzz-$arch.log"
    done
    return $status
}

cmd_fuzz() {
    local count=${1:-200000}
    local seconds=${FUZZ_SECONDS:-60} seed=${FUZZ_SEED:-1}
    [[ $count =~ ^[0-9]+$ && $seconds =~ ^[0-9]+$ && $seed =~ ^[0-9]+$ ]] || usage
    need_packages clang clang-rt
    local status=0
    fuzz_native "$seconds" "$seed" || status=1
    cmd_build
    in_xvfb fuzz_wine "$count" "$seed" || status=1
    in_xvfb soak_long_runs || status=1
    return $status
}
