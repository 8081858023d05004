# The SDK package for authors who build outside this tree: ./run dist zips it beside the
# plug-ins' zips, and ./run test proves it as such an author uses it, unpacked into an empty
# folder: a fresh project builds the example with mingw-w64 for both architectures through
# find_package(qxSDK) and its DLLs pass the validator's checks, and a small plug-in links with
# lld-link against each quenmoor.lib and runs in the reference host (tests/sdk/).

SDK_CHECK=$ROOT/build/sdk-check

# The mingw-w64 target of an architecture.
mingw_triplet() {
    case $1 in
    x86) echo i686-w64-mingw32 ;;
    *)   echo x86_64-w64-mingw32 ;;
    esac
}

# The SDK, packed by CPack from the x64 tree (its component "sdk", which holds both
# architectures: one folder, <project>-<version>-sdk) and copied into FOLDER; prints the zip's path.
sdk_zip() { # FOLDER
    local folder=$1 out=$ROOT/build/x64/release-sdk zips
    rm -rf "$out"
    logged_step "packing the SDK" "$ROOT/build/cpack-sdk.log" \
        cpack --config "$ROOT/build/x64/CPackConfig.cmake" -B "$out" \
        -D CPACK_COMPONENTS_ALL=sdk || return 1
    zips=("$out"/*-sdk.zip)
    if [ ${#zips[@]} -ne 1 ] || [ ! -f "${zips[0]}" ]; then
        echo "sdk: CPack made $(ls "$out") for the component \"sdk\", not one *-sdk.zip" >&2
        return 1
    fi
    mkdir -p "$folder"
    rm -f "$folder"/*-sdk.zip
    cp "${zips[0]}" "$folder/" && echo "$folder/${zips[0]##*/}"
}

# ./run dist's SDK zip, in dist/, opened again: it holds the headers of sdk/ as they are, the
# host's export list, both architectures' import libraries in both forms, the package
# configuration, the example's project and the README.
sdk_dist() {
    local zip root listed problems=() file arch
    zip=$(sdk_zip "$ROOT/dist") || return 1
    root=$(basename "$zip" .zip)
    listed=$(unzip -Z1 "$zip" | grep -v '/$')
    local expected=(README.md lib/quenmoor.def lib/cmake/qxSDK/qxSDKConfig.cmake
                    lib/cmake/qxSDK/qxSDKConfigVersion.cmake example/CMakeLists.txt)
    for arch in "${ARCHES[@]}"; do
        expected+=("lib/$arch/libquenmoor.a" "lib/$arch/quenmoor.lib")
    done
    for file in "${expected[@]}"; do
        grep -qx "$root/$file" <<<"$listed" || problems+=("no $file")
    done
    for file in "$ROOT"/sdk/*.h; do
        unzip -p "$zip" "$root/include/${file##*/}" 2>/dev/null | cmp -s - "$file" ||
            problems+=("no include/${file##*/} as sdk/ has it")
    done
    if [ ${#problems[@]} -gt 0 ]; then
        echo "dist: $zip has ${problems[*]}" >&2
        return 1
    fi
    echo "dist: $zip ($(stat -c %s "$zip") bytes, $(wc -l <<<"$listed") files)"
}

# The plug-in folder in the SDK's example project: the one with an identity.h.
sdk_example_folder() {
    local identities=("$SDK_CHECK/project"/*/identity.h)
    basename "$(dirname "${identities[0]}")"
}

# Outside the Wine session: the zip unpacked, the example copied out of it into a project
# folder of its own (so that only CMAKE_PREFIX_PATH leads to the SDK) and built for both
# architectures, and the MSVC-style import libraries tried.
sdk_prepare() {
    need_packages clang zip
    say "the SDK: unpacked, the example built through find_package, lld-link against quenmoor.lib"
    rm -rf "$SDK_CHECK"
    mkdir -p "$SDK_CHECK/unpacked"
    local zip sdk arch triplet dlls
    zip=$(sdk_zip "$SDK_CHECK") || return 1
    unzip -q "$zip" -d "$SDK_CHECK/unpacked" || return 1
    sdk=$SDK_CHECK/unpacked/$(basename "$zip" .zip)
    cp -r "$sdk/example" "$SDK_CHECK/project"
    for arch in "${ARCHES[@]}"; do
        triplet=$(mingw_triplet "$arch")
        local build=$SDK_CHECK/project/build-$arch
        logged_step "configuring the SDK's example for $arch" "$SDK_CHECK/configure-$arch.log" \
            cmake -S "$SDK_CHECK/project" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel \
                -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$triplet-gcc-posix" \
                -DCMAKE_CXX_COMPILER="$triplet-g++-posix" -DCMAKE_RC_COMPILER="$triplet-windres" \
                -DCMAKE_PREFIX_PATH="$sdk" || return 1
        logged_step "building the SDK's example for $arch" "$SDK_CHECK/build-$arch.log" \
            cmake --build "$build" -j "$(qx_jobs)" || return 1
        dlls=("$build/$(sdk_example_folder)"/*.dll)
        if [ ${#dlls[@]} -ne 1 ] || [ ! -f "${dlls[0]}" ]; then
            echo "sdk: the example's $arch build made no one DLL in ${dlls[0]%/*}" >&2
            return 1
        fi
        cmake -DSDK="$sdk" -DARCH="$arch" -DWORK="$SDK_CHECK/msvc" \
            -P "$ROOT/tests/sdk/check_msvc_import_lib.cmake" || return 1
    done
}

# In the Wine session: the small plug-in linked by lld-link against quenmoor.lib, started in
# the reference host with --trace; each of its calls must arrive with its arguments as made.
sdk_host_calls() { # ARCH
    local arch=$1 loader host dll trace name pid i
    loader=$(wine_loader "$arch")
    host=$ROOT/build/$arch/host/quenmoor.exe
    dll=$SDK_CHECK/msvc/host_calls-$arch.dll
    trace=$SDK_CHECK/msvc/trace-$arch.txt
    name=qx-sdk-check-$$-$arch
    say "the plug-in linked against the $arch quenmoor.lib, in the host with --trace"
    "$WINE_RUN" "$loader" "$host" --trace --no-slit --name "$name" "$(wine_path "$dll")" \
        >/dev/null 2>"$trace" </dev/null &
    pid=$!
    # Its last call, or the host's end (a plug-in it could not load).
    for ((i = 0; i < 600; i++)); do
        grep -q '^MakeMenuItem(' "$trace" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    "$WINE_RUN" "$loader" "$host" --name "$name" --send @QXQuit >/dev/null 2>&1 </dev/null
    wait "$pid" || true
    sed -i 's/\r$//' "$trace"  # a Windows program's line ends
    local expected=(
        '^GetQXWnd\(\) -> [0-9A-Fa-f]+$'
        '^GetQXVersion\(\) -> "'
        '^ReadInt\("host_calls\.rc", "calls\.count:", 7\) -> 7$'
        '^MakeNamedMenu\("calls", "calls_IDMain", true\) -> [0-9A-Fa-f]+$'
        '^MakeMenuItem\([0-9A-Fa-f]+, "Again", "@calls\.again", true\)$'
    ) line missing=()
    for line in "${expected[@]}"; do
        grep -Eq "$line" "$trace" || missing+=("$line")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "sdk: the host traced no line like ${missing[*]}; it traced:" >&2
    sed 's/^/    /' "$trace" >&2
    return 1
}

# In the Wine session: the validator on the DLLs the SDK built, their tables and every
# conformance check, each check in a process of its own; each report is kept beside its DLL.
sdk_conformance() {
    local status=0 arch dll result
    for arch in "${ARCHES[@]}"; do
        dll=$(echo "$SDK_CHECK/project/build-$arch/$(sdk_example_folder)"/*.dll)
        say "checking $(basename "$dll") for $arch as the SDK built it: quenmoor-validate"
        result=0
        wine_run "$arch" "$ROOT/build/$arch/tests/conformance/quenmoor-validate.exe" \
            --log "$(wine_path "${dll%.dll}-validate.txt")" "$(wine_path "$dll")" || result=1
        step_result "the validator on the SDK's $arch build of $(basename "$dll")" $result ||
            status=1
        result=0
        sdk_host_calls "$arch" || result=1
        step_result "the plug-in linked against the $arch quenmoor.lib, in the host" $result ||
            status=1
    done
    return $status
}
