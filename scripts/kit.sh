# The author kit, proven as an author uses it: ./run new in a scratch copy of this tree (what
# git tracks, and new files it does not ignore), then the new plug-in built for both
# architectures with both compilers and its conformance tests run on each DLL. ./run test ends
# with it.

KIT_PLUGIN=qxKitCheck
KIT_SCRATCH=$ROOT/build/kit-check

# Outside the Wine session: the copy, the new plug-in, and the builds it needs.
kit_prepare() {
    say "the author kit: ./run new $KIT_PLUGIN in a scratch copy"
    rm -rf "$KIT_SCRATCH"
    mkdir -p "$KIT_SCRATCH"
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
         xargs -0 tar -cf - --ignore-failed-read) | tar -xf - -C "$KIT_SCRATCH" || return 1
    logged_step "./run new $KIT_PLUGIN" "$KIT_SCRATCH/new.log" \
        "$KIT_SCRATCH/run" new "$KIT_PLUGIN" || return 1
    local arch
    for arch in "${ARCHES[@]}"; do
        say "building $KIT_PLUGIN for $arch, with GCC and clang"
        (cd "$KIT_SCRATCH" && build_tree "$arch-clang" "$KIT_PLUGIN" &&
         build_tree "$arch" "$KIT_PLUGIN" qx_conformance quenmoor_validate) || return 1
    done
}

# In the Wine session: the new plug-in's conformance tests, on the GCC and the clang DLL.
kit_conformance() {
    local status=0 arch jobs
    jobs=$(qx_jobs) || return 1
    for arch in "${ARCHES[@]}"; do
        say "testing $KIT_PLUGIN for $arch: the conformance tests"
        ctest --test-dir "$KIT_SCRATCH/build/$arch" -j "$jobs" --timeout 300 \
            -R "^(Clang\\.)?$KIT_PLUGIN\\." --no-tests=error --output-on-failure || status=1
    done
    return $status
}
