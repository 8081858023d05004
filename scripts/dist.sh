# ./run dist: one zip per architecture with the DLL, the sample settings file and the README,
# then each zip opened again and its contents checked.

cmd_dist() {
    need_packages zip
    cmd_build
    local version status=0
    version=$(project_version) || return 1
    for arch in "${ARCHES[@]}"; do
        local zip="$ROOT/dist/qxSDK-$version-$arch.zip"
        local stage="$ROOT/build/dist-$arch/qxSDK-$version-$arch"
        rm -rf "$stage" "$zip"
        mkdir -p "$stage"
        # The sample settings from the source tree: dist/<arch>/qxSDK.rc is the one a host
        # started on dist/<arch>/qxSDK.dll without --settings reads and rewrites.
        cp "$ROOT/dist/$arch/qxSDK.dll" "$ROOT/plugins/qxSDK/settings/qxSDK.rc" "$ROOT/README.md" \
            "$stage/"
        (cd "$(dirname "$stage")" && zip -q -r -X "$zip" "$(basename "$stage")")
        check_dist_zip "$zip" "$arch" || status=1
    done
    return $status
}

# The version project() gives in CMakeLists.txt, as the configured x64 tree keeps it.
project_version() {
    local cache=$ROOT/build/x64/CMakeCache.txt version
    version=$(sed -n 's/^QX_VERSION:INTERNAL=//p' "$cache" 2>/dev/null)
    if [ -z "$version" ]; then
        echo "dist: no QX_VERSION in $cache; ./run build configures it" >&2
        return 1
    fi
    echo "$version"
}

# The zip holds exactly the three files, the DLL in it is the one just built and the settings
# file the pristine sample.
check_dist_zip() {
    local zip=$1 arch=$2 folder
    folder=$(basename "$zip" .zip)
    local listed expected
    listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
    expected="$folder/README.md $folder/qxSDK.dll $folder/qxSDK.rc "
    if [ "$listed" != "$expected" ]; then
        echo "dist: $zip holds: $listed (expected: $expected)" >&2
        return 1
    fi
    if ! unzip -p "$zip" "$folder/qxSDK.dll" | cmp -s - "$ROOT/dist/$arch/qxSDK.dll"; then
        echo "dist: $zip has a stale qxSDK.dll" >&2
        return 1
    fi
    if ! unzip -p "$zip" "$folder/qxSDK.rc" | cmp -s - "$ROOT/plugins/qxSDK/settings/qxSDK.rc"; then
        echo "dist: $zip has a qxSDK.rc that is not the sample in plugins/qxSDK/settings/" >&2
        return 1
    fi
    echo "dist: $zip ($(stat -c %s "$zip") bytes): $listed"
}
