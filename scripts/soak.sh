# ./run soak: the long runs, kept out of ./run test for their length: 1,100 load, start, stop
# and unload cycles and 10,000 reloads of one running plug-in per architecture, each printing
# one "long-run:" line with what they leave behind (windows, classes, fonts, memory), which
# the tests also assert. QX_LONG_RUN_FACTOR multiplies the counts. ./run fuzz ends with them.

# In the Wine session: both architectures, one after the other.
soak_long_runs() {
    local status=0 arch
    say "long runs"
    for arch in "${ARCHES[@]}"; do
        (cd "$ROOT/build/$arch/tests" &&
         "$(wine_loader "$arch")" host/quenmoor.exe --gtest_filter='LongRunTest.*' </dev/null) \
            >"$ROOT/build/long-run-$arch.log" 2>&1 || status=1
        grep '^long-run:' "$ROOT/build/long-run-$arch.log" || status=1
    done
    [ $status -eq 0 ] || echo "soak: a long run failed; see build/long-run-*.log" >&2
    return $status
}

cmd_soak() {
    [ $# -eq 0 ] || usage
    cmd_build
    in_xvfb soak_long_runs
}
