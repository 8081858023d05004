# The author kit, proven as an author uses it: ./run new in a scratch copy of this tree (what
# git tracks, and new files it does not ignore), then the new plug-in built for both
# architectures with both compilers, its release zips made and checked as ./run dist makes
# them, and its own starter test and its conformance tests run on each DLL. ./run test ends
# with it.

KIT_PLUGIN=qxKitCheck
KIT_SCRATCH=$ROOT/build/kit-check

# Outside the Wine session: the copy, the new plug-in, and the builds it needs. The scratch
# tree's build folders are kept from run to run, and the copy keeps each file's time (tar
# does), as ./run new's files keep theirs when they come out as they were: so only what
# changed since the last run rebuilds, as in an author's own tree.
kit_prepare() {
    say "the author kit: ./run new $KIT_PLUGIN in a scratch copy"
    local last=$KIT_SCRATCH/build/kit-last folder entry
    mkdir -p "$KIT_SCRATCH/build"
    for folder in plugins tests; do
        [ -d "$KIT_SCRATCH/$folder/$KIT_PLUGIN" ] || continue
        rm -rf "$last/$folder"
        mkdir -p "$last/$folder"
        mv "$KIT_SCRATCH/$folder/$KIT_PLUGIN" "$last/$folder/" || return 1
    done
    for entry in "$KIT_SCRATCH"/* "$KIT_SCRATCH"/.[!.]*; do
        [ -e "$entry" ] && [ "$entry" != "$KIT_SCRATCH/build" ] && { rm -rf "$entry" || return 1; }
    done
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
         xargs -0 tar -cf - --ignore-failed-read) | tar -xf - -C "$KIT_SCRATCH" || return 1
    logged_step "./run new $KIT_PLUGIN" "$KIT_SCRATCH/new.log" \
        "$KIT_SCRATCH/run" new "$KIT_PLUGIN" || return 1
    kit_keep_times "$last" || return 1
    rm -rf "$last"
    local arch
    for arch in "${ARCHES[@]}"; do
        say "building $KIT_PLUGIN for $arch, with GCC and clang"
        (cd "$KIT_SCRATCH" && build_tree "$arch-clang" "$KIT_PLUGIN" &&
         build_tree "$arch" "$KIT_PLUGIN" qx_conformance quenmoor_validate "qx_tests_$KIT_PLUGIN") ||
            return 1
    done
    say "the release zips of $KIT_PLUGIN, as ./run dist $KIT_PLUGIN makes them"
    need_packages zip
    (ROOT=$KIT_SCRATCH && cd "$ROOT" && plugin_identity "$KIT_PLUGIN" && dist_zips) || return 1
}

# The files ./run new made that are as the last run's (in LAST) take their times.
kit_keep_times() { # LAST
    local file old
    while IFS= read -r -d '' file; do
        old=$1/${file#"$KIT_SCRATCH"/}
        if [ -f "$old" ] && cmp -s "$old" "$file"; then
            touch -r "$old" "$file" || return 1
        fi
    done < <(find "$KIT_SCRATCH/plugins/$KIT_PLUGIN" "$KIT_SCRATCH/tests/$KIT_PLUGIN" -type f -print0)
}

# In the Wine session: the new plug-in's own tests (the starter test ./run new gave it) and its
# conformance tests, on the GCC and the clang DLL.
kit_conformance() {
    local status=0 arch jobs
    jobs=$(qx_jobs) || return 1
    for arch in "${ARCHES[@]}"; do
        say "testing $KIT_PLUGIN for $arch: its starter test and the conformance tests"
        if ! ctest --test-dir "$KIT_SCRATCH/build/$arch" -N -R "^$KIT_PLUGIN\\.PluginTest\\." |
               grep -q '^Total Tests: [1-9]'; then
            echo "kit: $KIT_PLUGIN has no test of its own in tests/$KIT_PLUGIN/" >&2
            status=1
        fi
        ctest --test-dir "$KIT_SCRATCH/build/$arch" -j "$jobs" --timeout 300 \
            -R "^(Clang\\.)?$KIT_PLUGIN\\." --no-tests=error --output-on-failure || status=1
    done
    return $status
}
