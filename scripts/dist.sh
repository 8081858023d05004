# ./run dist [PLUGIN]: one zip per architecture with the plug-in's DLL, its sample settings file
# and the README, then each zip opened again and its contents checked. PLUGIN is a folder under
# plugins/ (the default plug-in when none is named); the zips are NAME-<version>-<arch>.zip.
# Beside them the validator's, quenmoor-validate-<version>-<arch>.zip; then the SDK's zip
# (scripts/sdk.sh), whatever the plug-in.

cmd_dist() {
    [ $# -le 1 ] || { echo "usage: ./run dist [PLUGIN]" >&2; return 2; }
    plugin_identity "$@" || return 2
    need_packages zip
    cmd_build
    local version status=0
    version=$(project_version) || return 1
    for arch in "${ARCHES[@]}"; do
        local zip="$ROOT/dist/$PLUGIN_NAME-$version-$arch.zip"
        local stage="$ROOT/build/dist-$arch/$PLUGIN_NAME-$version-$arch"
        rm -rf "$stage" "$zip"
        mkdir -p "$stage"
        # The sample settings from the source tree: dist/<arch>/NAME.rc is the one a host
        # started on dist/<arch>/NAME.dll without --settings reads and rewrites.
        cp "$ROOT/dist/$arch/$PLUGIN_DLL" "$ROOT/README.md" "$stage/"
        cp "$PLUGIN_SAMPLE" "$stage/$PLUGIN_RC"
        (cd "$(dirname "$stage")" && zip -q -r -X "$zip" "$(basename "$stage")")
        check_dist_zip "$zip" "$arch" || status=1
        dist_validator "$arch" "$version" || status=1
    done
    sdk_dist || status=1
    return $status
}

# The validator's zip for ARCH: its install component "validator" (validate/CMakeLists.txt)
# zipped, then checked: the three files, the programs the ones just built, the README with
# Windows line ends.
dist_validator() { # ARCH VERSION
    local arch=$1 folder=quenmoor-validate-$2-$1
    local stage=$ROOT/build/dist-$arch/validator zip=$ROOT/dist/$folder.zip
    rm -rf "$stage" "$zip"
    logged_step "installing the validator ($arch)" "$ROOT/build/dist-$arch/validator.log" \
        cmake --install "$ROOT/build/$arch" --component validator --prefix "$stage" || return 1
    (cd "$stage" && zip -q -r -X "$zip" "$folder") || return 1
    local listed expected file built=$ROOT/build/$arch/tests/conformance
    listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
    expected=$(printf '%s\n' "$folder/README.txt" "$folder/quenmoor-validate.exe" \
                   "$folder/quenmoor.exe" | sort | tr '\n' ' ')
    if [ "$listed" != "$expected" ]; then
        echo "dist: $zip holds: $listed (expected: $expected)" >&2
        return 1
    fi
    for file in quenmoor-validate.exe quenmoor.exe; do
        if ! unzip -p "$zip" "$folder/$file" | cmp -s - "$built/$file"; then
            echo "dist: $zip has a $file that is not the one just built" >&2
            return 1
        fi
    done
    if unzip -p "$zip" "$folder/README.txt" | grep -q $'[^\r]$\|^$'; then
        echo "dist: $zip has a README.txt with lines that do not end in CR LF" >&2
        return 1
    fi
    echo "dist: $zip ($(stat -c %s "$zip") bytes): $listed"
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
    expected=$(printf '%s\n' "$folder/README.md" "$folder/$PLUGIN_DLL" "$folder/$PLUGIN_RC" |
                   sort | tr '\n' ' ')
    if [ "$listed" != "$expected" ]; then
        echo "dist: $zip holds: $listed (expected: $expected)" >&2
        return 1
    fi
    if ! unzip -p "$zip" "$folder/$PLUGIN_DLL" | cmp -s - "$ROOT/dist/$arch/$PLUGIN_DLL"; then
        echo "dist: $zip has a stale $PLUGIN_DLL" >&2
        return 1
    fi
    if ! unzip -p "$zip" "$folder/$PLUGIN_RC" | cmp -s - "$PLUGIN_SAMPLE"; then
        echo "dist: $zip has a $PLUGIN_RC that is not the sample ${PLUGIN_SAMPLE#"$ROOT"/}" >&2
        return 1
    fi
    echo "dist: $zip ($(stat -c %s "$zip") bytes): $listed"
}
