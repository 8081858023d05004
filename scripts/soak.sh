# ./run soak: the long runs, kept out of ./run test for their length: 1,100 load, start, stop
# and unload cycles and 10,000 reloads of one running plug-in per architecture, each printing
# one "long-run:" line with what they leave behind (windows, classes, fonts, memory), which
# the tests also assert. QX_LONG_RUN_FACTOR multiplies the counts. ./run fuzz ends with them.
# Then the starts: the quickest tests run again and again, side by side.

# In the Wine session: both architectures, one after the other.
soak_long_runs() {
    local status=0 arch
    say "long runs"
    for arch in "${ARCHES[@]}"; do
        (cd "$ROOT/build/$arch/tests" &&
         wine_run "$arch" host/quenmoor.exe --gtest_filter='LongRunTest.*' </dev/null) \
            >"$ROOT/build/long-run-$arch.log" 2>&1 || status=1
        grep '^long-run:' "$ROOT/build/long-run-$arch.log" || status=1
    done
    [ $status -eq 0 ] || echo "soak: a long run failed; see build/long-run-*.log" >&2
    return $status
}

# The names of ARCH's COUNT quickest tests that run under Wine and need no screen, by the times
# ctest last measured (in ctest's order where it has none), as a pattern for ctest -R.
quickest_wine_tests() { # ARCH COUNT
    local costs=$ROOT/build/$1/Testing/Temporary/CTestCostData.txt
    ctest --preset "$1" -N -V -LE 'display|soak' |
        awk -v costs="$costs" '
            BEGIN { while ((getline line < costs) > 0) { split(line, f, " "); if (f[3] != "") cost[f[1]] = f[3] } }
            /Test command:/ { wine = / Test command: [^ ]*wine-run\.sh / }
            /^ *Test +#[0-9]+: / && wine { sub(/^ *Test +#[0-9]+: /, ""); n++
                                           printf "%.6f %s\n", ($0 in cost) ? cost[$0] : 1000 + n, $0 }' |
        sort -g | head -n "$2" | awk '{ gsub(/\./, "\\.", $2); printf "%s%s", (NR > 1 ? "|" : ""), $2 }'
}

# In the Wine session: per architecture, the 30 quickest tests, QX_SOAK_STARTS times each (100
# unless set), QX_JOBS at once: a test process that Wine fails to start shows here first.
soak_starts() {
    local status=0 arch jobs names starts=${QX_SOAK_STARTS:-100}
    jobs=$(qx_jobs) || return 1
    if ! [[ $starts =~ ^[1-9][0-9]*$ ]]; then
        echo "QX_SOAK_STARTS must be a positive number, not \"$starts\"" >&2
        return 1
    fi
    for arch in "${ARCHES[@]}"; do
        names=$(quickest_wine_tests "$arch" 30)
        say "starts: the 30 quickest $arch tests, $starts times each"
        ctest --preset "$arch" -j "$jobs" --timeout 300 -R "^($names)\$" \
            --repeat until-fail:"$starts" >"$ROOT/build/starts-$arch.log" 2>&1 || status=1
        grep -E 'tests passed|^[[:space:]]+[0-9]+ - ' "$ROOT/build/starts-$arch.log"
    done
    [ $status -eq 0 ] || echo "soak: a test failed in the starts; see build/starts-*.log" >&2
    return $status
}

soak_all() {
    local status=0
    soak_long_runs || status=1
    soak_starts || status=1
    return $status
}

cmd_soak() {
    [ $# -eq 0 ] || usage
    cmd_build
    in_xvfb soak_all
}
