# ./run dist [PLUGIN]: the plug-in's release zips, one per architecture, made by CPack from the
# install rules (cmake/release.cmake), then each zip opened again and its contents checked.
# PLUGIN is a folder under plugins/ (the default plug-in when none is named); the zips are
# dist/NAME-<version>-<arch>.zip, each holding plugins/NAME/ with NAME.dll, NAME.rc and README.txt.
# Beside them the validator's, quenmoor-validate-<version>-<arch>.zip; then the SDK's zip
# (scripts/sdk.sh), whatever the plug-in.

cmd_dist() {
    [ $# -le 1 ] || { echo "usage: ./run dist [PLUGIN]" >&2; return 2; }
    plugin_identity "$@" || return 2
    need_packages zip
    cmd_build || return 1
    local arch status=0
    dist_zips || status=1
    for arch in "${ARCHES[@]}"; do
        dist_validator "$arch" || status=1
    done
    sdk_dist || status=1
    return $status
}

# The zips of the plug-in plugin_identity named, from trees that are built.
dist_zips() {
    local arch status=0
    for arch in "${ARCHES[@]}"; do
        dist_pack "$arch" || status=1
    done
    return $status
}

# CPack on the architecture's tree for one component: its one zip, named BASE-*-ARCH.zip, is
# copied to dist/ (replacing an older one); prints its path there.
dist_cpack() { # ARCH COMPONENT BASE
    local arch=$1 out=$ROOT/build/$1/release-$2 zips
    rm -rf "$out"
    logged_step "packing $2 for $arch" "$ROOT/build/cpack-$2-$arch.log" \
        cpack --config "$ROOT/build/$arch/CPackConfig.cmake" -B "$out" \
        -D CPACK_COMPONENTS_ALL="$2" || return 1
    zips=("$out"/*.zip)
    if [ ${#zips[@]} -ne 1 ] || [[ ${zips[0]##*/} != "$3"-*-"$arch".zip ]]; then
        echo "dist: CPack made ${zips[*]##*/} for $2 ($arch)" >&2
        return 1
    fi
    mkdir -p "$ROOT/dist"
    rm -f "$ROOT/dist/$3"-*-"$arch".zip
    cp "${zips[0]}" "$ROOT/dist/" && echo "$ROOT/dist/${zips[0]##*/}"
}

# The plug-in's zip for ARCH, packed and checked.
dist_pack() { # ARCH
    local zip
    zip=$(dist_cpack "$1" "$PLUGIN_NAME" "$PLUGIN_NAME") || return 1
    check_dist_zip "$zip" "$1"
}

# The validator's zip for ARCH: its install component "validator" (validate/CMakeLists.txt)
# packed, then checked: the three files, the programs the ones just built, the README with
# Windows line ends.
dist_validator() { # ARCH
    local arch=$1 zip folder
    zip=$(dist_cpack "$arch" validator quenmoor-validate) || return 1
    folder=$(basename "$zip" .zip)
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

# A value of the DLL's version resource (its texts are UTF-16: each key is followed by its value).
dll_version_value() { # DLL KEY
    strings -el -n 1 "$1" | sed -n "/^$2\$/{n;p;q}"
}

# The zip holds exactly the plug-in's three files under plugins/NAME/; the DLL is the one just
# built and names itself NAME (its export table's name and its version resource, whose version
# is the zip's); the settings file is the pristine sample; every text file has Windows line ends.
check_dist_zip() { # ZIP ARCH
    local zip=$1 arch=$2 folder=plugins/$PLUGIN_NAME
    local version listed expected
    version=${zip##*/"$PLUGIN_NAME"-}
    version=${version%-"$arch".zip}
    listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
    expected=$(printf '%s\n' "$folder/README.txt" "$folder/$PLUGIN_DLL" "$folder/$PLUGIN_RC" |
                   sort | tr '\n' ' ')
    if [ "$listed" != "$expected" ]; then
        echo "dist: $zip holds: $listed (expected: $expected)" >&2
        return 1
    fi
    local unpacked=$ROOT/build/$arch/release/check
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    unzip -q "$zip" -d "$unpacked" || return 1
    local dll=$unpacked/$folder/$PLUGIN_DLL problems=()
    cmp -s "$dll" "$ROOT/build/$arch/plugins/$PLUGIN_FOLDER/$PLUGIN_DLL" ||
        problems+=("a $PLUGIN_DLL that is not the one just built")
    local exported product file_version
    exported=$("$(dist_objdump "$arch")" -p "$dll" | sed -n 's/^Name[ \t]*[0-9a-fA-F]* //p')
    [ "$exported" = "$PLUGIN_DLL" ] || problems+=("a DLL whose export table names \"$exported\"")
    product=$(dll_version_value "$dll" ProductName)
    [ "$product" = "$PLUGIN_NAME" ] || problems+=("a DLL whose version resource names \"$product\"")
    file_version=$(dll_version_value "$dll" FileVersion)
    [ "$file_version" = "$version" ] || problems+=("a DLL of version \"$file_version\", not $version")
    cmp -s "$unpacked/$folder/$PLUGIN_RC" "$PLUGIN_SAMPLE" ||
        problems+=("a $PLUGIN_RC that is not the sample ${PLUGIN_SAMPLE#"$ROOT"/}")
    local text
    for text in "$PLUGIN_RC" README.txt; do
        ! grep -q $'[^\r]$\|^$' "$unpacked/$folder/$text" ||
            problems+=("a $text with lines that do not end in CR LF")
    done
    if [ ${#problems[@]} -gt 0 ]; then
        local problem
        for problem in "${problems[@]}"; do
            echo "dist: $zip has $problem" >&2
        done
        return 1
    fi
    echo "dist: $zip ($(stat -c %s "$zip") bytes): $listed"
}

dist_objdump() { # ARCH
    case $1 in
    x86) echo i686-w64-mingw32-objdump ;;
    *)   echo x86_64-w64-mingw32-objdump ;;
    esac
}
