# ./run bench [PLUGIN] [--quick]: the plug-in (a folder under plugins/, the default plug-in when
# none is named) against the bare-window baseline, both architectures, each in its own run of
# build/<arch>/bench/bin/quenmoor.exe under Wine and Xvfb. Each run's report is kept in
# build/<arch>/bench/report.txt; the summaries of both close the output.
# Sourced by ./run; defines functions only.

# The summary's lines: "figure arch value".
BENCH_FIGURES='^(start_ratio|paint_ratio|commands_per_s|reloads_per_s'
BENCH_FIGURES+='|file_opens_per_reload|settings_write_ratio|held_file_stall_ms|kept_read_ratio'
BENCH_FIGURES+='|gdi_objects_per_paint|dll_bytes|added_kib) '

run_bench() { # PLUGIN [OPTION...]
    plugin_identity "$1" || return 2
    shift
    local status=0 arch report
    for arch in "${ARCHES[@]}"; do
        say "benchmarking $arch"
        report="$ROOT/build/$arch/bench/report.txt"
        # The DLL as the build made it, with the sample settings beside it as NAME.rc. The
        # report is read back from the file: a failed run still shows what it measured.
        wine_run "$arch" "$ROOT/build/$arch/bench/bin/quenmoor.exe" \
            --plugin "$(wine_path "$ROOT/dist/$arch/$PLUGIN_DLL")" --keys "$PLUGIN_KEYS" \
            "$@" </dev/null >"$report" || status=1
        cat "$report"
    done
    say "summary"
    for arch in "${ARCHES[@]}"; do
        grep -E "$BENCH_FIGURES" "$ROOT/build/$arch/bench/report.txt" || status=1
    done
    return $status
}

cmd_bench() {
    local plugin="" options=() arg
    for arg in "$@"; do
        case $arg in
        -*) options+=("$arg") ;;
        *)  [ -z "$plugin" ] || { echo "usage: ./run bench [PLUGIN] [--quick]" >&2; return 2; }
            plugin=$arg ;;
        esac
    done
    plugin_identity "$plugin" || return 2
    cmd_build
    in_xvfb run_bench "$plugin" "${options[@]}"
}
